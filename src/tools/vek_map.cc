// vek-map [--compare] SCENERY... [OUTPUT.svg]: draws a scenery file, or a created file over its
// source, as a map.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "tools/map.h"

int main(int argc, char** argv) {
  // A closed pipe is a failed write of standard output, reported as such; a signal leaves either
  // no map or the whole map, and no temporary name.
  vek::HandleSignals();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  vek::PosixFileSystem files;
  std::string out;
  std::string errors;
  int status =
      vek::RunMapCommand(args, files, out, errors, [] { return vek::RecordedSignal() != 0; });
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                       std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written) {
    errors += "vek-map: standard output: cannot be written\n";
    status = 1;
  }
  std::fputs(errors.c_str(), stderr);
  vek::RaiseRecordedSignal();
  return status;
}
