/*
 * Reduces a finished run to values that tests can compare or check: a list of file names with
 * their bytes, and whether the console text shows a fatal stop.
 */
#include "testkit/run_outcome.h"

#include "base/fatal.h"

namespace vek::testing {

Snapshot TakeSnapshot(const MemoryFileSystem& fs) {
  Snapshot snapshot;
  for (const std::string& name : fs.FileNames()) snapshot.emplace_back(name, fs.FileBytes(name));
  return snapshot;
}

bool HasStopNotice(std::string_view console) {
  // A stop whose text is not in this list goes unnoticed, so a new kind of fatal failure belongs
  // here too.
  static constexpr Failure kFailures[] = {Failure::kStop,
                                          Failure::kFileNotFound,
                                          Failure::kPathNotFound,
                                          Failure::kBadFileName,
                                          Failure::kAccessError,
                                          Failure::kDiskFull,
                                          Failure::kInputPastEnd,
                                          Failure::kSubscriptOutOfRange,
                                          Failure::kOverflow,
                                          Failure::kIllegalFunctionCall,
                                          Failure::kBadFileNameOrNumber,
                                          Failure::kInterrupted,
                                          Failure::kOutOfMemory};
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find("\r\n", start);
    if (end == std::string_view::npos) end = console.size();
    std::string_view line = console.substr(start, end - start);
    for (Failure failure : kFailures) {
      // Only the start of a line counts; the same words further in are ordinary output.
      if (line.rfind(FailureText(failure), 0) == 0) return true;
    }
    // Steps over the two bytes of the line end. After a last line without one, start lands beyond
    // the size and the loop ends.
    start = end + 2;
  }
  return false;
}

}  // namespace vek::testing
