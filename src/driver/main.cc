#include <csignal>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "driver/run_vek.h"

namespace {

// The one piece of state outside the run: the signal that asked it to end.
volatile std::sig_atomic_t interruptSignal = 0;

void RecordSignal(int signal) { interruptSignal = signal; }

// A run ends at the next instruction or at the save question, and cleans up before it dies.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for a typed line ends
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A closed console or a file that cannot grow is a failed write, handled like any other.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  InstallSignalHandlers();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vek::PosixConsole console;
  console.WatchInterrupts(&interruptSignal);
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  const int status = vek::RunVek(platform, args);
  if (const int signal = interruptSignal; signal != 0) {
    // The calling shell sees the signal, so a loop over command files stops too.
    console.Flush();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}
