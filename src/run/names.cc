/*
 * Compares file names through SameFile and stops the run on a clash.
 */
#include "run/names.h"

#include <string>

#include "run/screen.h"

namespace vek {

bool IsRunFile(Run& run, std::string_view name) {
  const FileSettings& f = run.files;
  FileSystem& files = run.platform.files;
  for (const std::string* open : {&f.inputName, &f.reportName, &f.temporaryName}) {
    // A file not yet named is passed over.
    if (!open->empty() && files.SameFile(name, *open)) return true;
  }
  return false;
}

void CheckCreatedFileName(Run& run) {
  const FileSettings& f = run.files;
  // The source is tested first to get its own message, since IsRunFile would match it too.
  if (run.platform.files.SameFile(f.outputName, f.inputName)) {
    StopWithMessage(run, "Output file cannot be the same as input, please correct.");
  }
  if (IsRunFile(run, f.outputName)) {
    StopWithMessage(run, "Output file cannot be the report or temporary file, please correct.");
  }
}

}  // namespace vek
