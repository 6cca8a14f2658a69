#include "base/fatal.h"

namespace vek {

const char* FailureText(Failure failure) {
  switch (failure) {
    case Failure::kStop:
      return "STOP";
    case Failure::kFileNotFound:
      return "File not found";
    case Failure::kPathNotFound:
      return "Path not found";
    case Failure::kBadFileName:
      return "Bad file name";
    case Failure::kAccessError:
      return "Path/File access error";
    case Failure::kDiskFull:
      return "Disk full";
    case Failure::kInputPastEnd:
      return "Input past end of file";
    case Failure::kSubscriptOutOfRange:
      return "Subscript out of range";
    case Failure::kOverflow:
      return "Overflow";
    case Failure::kIllegalFunctionCall:
      return "Illegal function call";
    case Failure::kBadFileNameOrNumber:
      return "Bad file name or number";
    case Failure::kInterrupted:
      return "Interrupted";
    case Failure::kOutOfMemory:
      return "Out of memory";
  }
  return "STOP";
}

Failure FailureFor(FileError error) {
  switch (error) {
    case FileError::kFileNotFound:
      return Failure::kFileNotFound;
    case FileError::kPathNotFound:
      return Failure::kPathNotFound;
    case FileError::kBadFileName:
      return Failure::kBadFileName;
    case FileError::kDiskFull:
      return Failure::kDiskFull;
    case FileError::kAccessError:
    case FileError::kNone:
      break;
  }
  return Failure::kAccessError;
}

void Fail(Failure failure) { throw FatalStop{failure}; }

void Require(FileError error) {
  if (error != FileError::kNone) Fail(FailureFor(error));
}

}  // namespace vek
