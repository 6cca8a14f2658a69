// vek-dump SCENERY | --json SCENERY | --assemble TEXT OUTPUT: a scenery file as text and back.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "tools/dump_command.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  std::string out;
  std::string errors;
  int status = vek::RunDumpCommand(args, platform, out, errors);
  bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  written = std::fflush(stdout) == 0 && written;
  if (!written) errors += "vek-dump: standard output could not be written\n";
  std::fwrite(errors.data(), 1, errors.size(), stderr);
  return written ? status : 1;
}
