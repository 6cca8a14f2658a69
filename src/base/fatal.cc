/*
 * Turns failures into exceptions and into words. Require maps a file error to a Failure and throws
 * it through Fail as a FatalStop, which carries the failure, the file's name and a cause, the last
 * two possibly empty. FailureText and FailureCause give a terse and a fuller wording of the same
 * value, both from string literals, so the results stay valid for the whole run.
 */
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
  // Reached only by a value that is no enumerator, since each of them returns above.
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
    // Both Require functions test for kNone before they call here, so for them this case never
    // arises.
    case FileError::kNone:
      break;
  }
  return Failure::kAccessError;
}

std::string_view FailureCause(Failure failure) {
  switch (failure) {
    case Failure::kStop:
      return "stopped";
    case Failure::kFileNotFound:
      return "no such file";
    case Failure::kPathNotFound:
      return "no such directory";
    case Failure::kBadFileName:
      return "bad file name";
    case Failure::kAccessError:
      return "cannot be used as asked (access error)";
    case Failure::kDiskFull:
      return "disk full";
    case Failure::kInputPastEnd:
      return "the command file ends before its END item";
    case Failure::kSubscriptOutOfRange:
      return "subscript out of range";
    case Failure::kOverflow:
      return "overflow (a number out of range)";
    case Failure::kIllegalFunctionCall:
      return "illegal function call (a value that does not fit a byte)";
    case Failure::kBadFileNameOrNumber:
      return "the report file is not open yet (report must come first)";
    case Failure::kInterrupted:
      return "interrupted by a signal";
    case Failure::kOutOfMemory:
      return "out of memory (an item longer than 64 KiB, or memory ran out)";
  }
  return "stopped";
}

void Fail(Failure failure) { throw FatalStop{failure, {}, {}}; }

void Fail(Failure failure, std::string_view file, std::string_view cause) {
  // The views are copied because the exception outlives the frames whose strings they may point
  // into.
  throw FatalStop{failure, std::string(file), std::string(cause)};
}

void Require(FileError error) {
  if (error != FileError::kNone) Fail(FailureFor(error));
}

void Require(FileError error, std::string_view file, std::string_view unnamed) {
  if (error == FileError::kNone) return;
  // With unnamed given, "out/" is reported by that cause and without a name, while "out/a.txt"
  // keeps its name. Without unnamed, even "out/" is passed on as the file.
  const bool namesNoFile = file.empty() || file.back() == '\\' || file.back() == '/';
  if (namesNoFile && !unnamed.empty()) Fail(FailureFor(error), {}, unnamed);
  Fail(FailureFor(error), file);
}

}  // namespace vek
