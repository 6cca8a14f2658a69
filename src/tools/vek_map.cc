// vek-map SCENERY [OUTPUT.svg]: draws a scenery file as a map.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "tools/map.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  vek::PosixFileSystem files;
  std::string out;
  std::string errors;
  int status = vek::RunMapCommand(args, files, out, errors);
  std::fputs(out.c_str(), stdout);
  std::fputs(errors.c_str(), stderr);
  return std::fflush(stdout) == 0 ? status : 1;
}
