#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "driver/run_vek.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  return vek::RunVek(platform, args);
}
