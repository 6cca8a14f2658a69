#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "driver/run_vek.h"

// A run ends at the next instruction or at the save question after a signal, and cleans up
// before it dies of it.
int main(int argc, char** argv) {
  vek::HandleSignals();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  const int status = vek::RunVek(platform, args);
  console.Flush();
  vek::RaiseRecordedSignal();
  return status;
}
