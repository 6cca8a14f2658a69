// vek-dump SCENERY | --json SCENERY | --assemble TEXT OUTPUT: a scenery file as text and back.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "tools/dump_command.h"

int main(int argc, char** argv) {
  // A closed pipe or a file that cannot grow is a failed write, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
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
  return status;
}
