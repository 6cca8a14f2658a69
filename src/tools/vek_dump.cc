// vek-dump SCENERY | --json SCENERY | --assemble TEXT OUTPUT: a scenery file as text and back.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "tools/dump_command.h"

int main(int argc, char** argv) {
  // A closed pipe or a file that cannot grow is a failed write, reported as such; a signal
  // leaves either no scenery or the whole one, and no temporary name.
  vek::HandleSignals();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  std::string out;
  std::string errors;
  int status = vek::RunDumpCommand(args, platform, out, errors);
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                       std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written) {
    errors += "vek-dump: standard output: cannot be written\n";
    status = 1;
  }
  std::fwrite(errors.data(), 1, errors.size(), stderr);
  vek::RaiseRecordedSignal();
  return status;
}
