#include <csignal>
#include <cstdio>
#include <string>

#include "base/posix_platform.h"
#include "driver/run_vek.h"
#include "driver/usage.h"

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
  if (std::optional<std::string_view> text = vek::InformationRequest(argc, argv)) {
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  InstallSignalHandlers();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  vek::PosixConsole console;
  console.WatchInterrupts(&interruptSignal);
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  const int status = vek::RunVek(platform, commandLine);
  if (const int signal = interruptSignal; signal != 0) {
    // The calling shell sees the signal, so a loop over command files stops too.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}
