#include "base/program.h"

#include <vector>

#include "base/posix_platform.h"

namespace vek {

std::string VersionText(std::string_view program) {
  return std::string(program) +
         " (VEK) " VEK_VERSION
         "\n"
         "Copyright (c) 2026 The VEK authors\n"
         "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n";
}

int RunPosixProgram(int argc, char** argv, ProgramEntry entry) {
  HandleSignals();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  PosixConsole console;
  PosixFileSystem files;
  Platform platform{console, files};
  const int status = entry(platform, args);
  console.Flush();
  RaiseRecordedSignal();
  return status;
}

}  // namespace vek
