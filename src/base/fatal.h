// A fatal stop ends the run at once. It unwinds to the run's entry point, which shows the
// stop notice and returns exit status 1; nothing below main ends the process.
#pragma once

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
};

const char* FailureText(Failure failure);
Failure FailureFor(FileError error);

[[noreturn]] void Fail(Failure failure);
// Stops with the failure that fits error; does nothing for FileError::kNone.
void Require(FileError error);
// The "Interrupted" stop once a signal has asked the run to end.
inline void StopIfInterrupted(Console& console) {
  if (console.Interrupted()) Fail(Failure::kInterrupted);
}

}  // namespace vek
