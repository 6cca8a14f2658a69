#include <cstdio>
#include <string>

#include "base/posix_platform.h"
#include "driver/check.h"
#include "driver/run_vek.h"
#include "driver/usage.h"

int main(int argc, char** argv) {
  if (std::optional<std::string_view> text = vek::InformationRequest(argc, argv)) {
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const bool check = argc > 1 && std::string_view(argv[1]) == "--check";
  std::string commandLine;
  for (int i = check ? 2 : 1; i < argc; ++i) {
    if (i > (check ? 2 : 1)) commandLine += ' ';
    commandLine += argv[i];
  }
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::Platform platform{console, files};
  if (check) return vek::RunCheckCommandLine(platform, commandLine);
  return vek::RunVek(platform, commandLine);
}
