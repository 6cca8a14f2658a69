#include "base/program.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
#ifdef __GLIBC__
  // A program runs for moments: the heap grows in large steps and keeps what is freed, instead
  // of asking the system for memory and handing it back, a system call each time. Pages never
  // touched cost nothing.
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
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
