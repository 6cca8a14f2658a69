// A fatal stop ends the run at once. It unwinds to the run's entry point, which shows the
// stop notice and returns exit status 1; nothing below main ends the process. The entry point:
// driver/run_vek.cc; a stop after a message of the run's own: run/screen.h.
#pragma once

#include <string>
#include <string_view>

#include "base/platform.h"

namespace vek {

enum class Failure {
  kStop,  // after a message of the instruction's own; the notice reads "STOP"
  kFileNotFound,
  kPathNotFound,
  kBadFileName,
  kAccessError,
  kDiskFull,
  kInputPastEnd,
  kSubscriptOutOfRange,
  kOverflow,
  kIllegalFunctionCall,
  kBadFileNameOrNumber,
  kInterrupted,  // a signal asked the run to end
  kOutOfMemory,  // an item too long to keep, or an allocation that failed
};

struct FatalStop {
  Failure failure;
  std::string file;   // the file concerned, for the line on standard error; empty for none
  std::string cause;  // the cause in words, where the failure's own text does not say it
};

const char* FailureText(Failure failure);
Failure FailureFor(FileError error);
// The cause of a failure in words, for the line on standard error.
std::string_view FailureCause(Failure failure);

[[noreturn]] void Fail(Failure failure);
[[noreturn]] void Fail(Failure failure, std::string_view file, std::string_view cause = {});
// Stops with the failure that fits error; does nothing for FileError::kNone.
void Require(FileError error);
// The same, naming the file; unnamed is the cause when the name names no file at all (empty,
// or a directory alone).
void Require(FileError error, std::string_view file, std::string_view unnamed = {});
// The "Interrupted" stop once a signal has asked the run to end.
inline void StopIfInterrupted(Console& console) {
  if (console.Interrupted()) Fail(Failure::kInterrupted);
}

}  // namespace vek
