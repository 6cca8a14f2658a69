#include "run/names.h"

#include <optional>
#include <string>

#include "run/screen.h"

namespace vek {

bool IsRunFile(Run& run, std::string_view name) {
  const FileSettings& f = run.files;
  FileSystem& files = run.platform.files;
  for (const std::string* open : {&f.inputName, &f.reportName, &f.temporaryName}) {
    if (!open->empty() && files.SameFile(name, *open)) return true;
  }
  return false;
}

void CheckCreatedFileName(Run& run) {
  const FileSettings& f = run.files;
  if (run.platform.files.SameFile(f.outputName, f.inputName)) {
    StopWithMessage(run, "Output file cannot be the same as input, please correct.");
  }
  if (IsRunFile(run, f.outputName)) {
    StopWithMessage(run, "Output file cannot be the report or temporary file, please correct.");
  }
}

void CheckReadFile(Run& run, const File& file, std::string_view name) {
  const std::optional<FileIdentity> read = file.Identity();
  if (!read) return;
  std::string written;
  if (run.open.reportFile && read->SameFileAs(*run.open.reportFile)) {
    written = "the report file " + run.files.reportName;
  } else if (run.open.temporary) {
    const std::optional<FileIdentity> temporary = run.open.temporary->Identity();
    if (temporary && read->SameFileAs(*temporary)) {
      written = "the temporary file " + run.files.temporaryName;
    }
  }
  if (!written.empty()) Fail(Failure::kAccessError, name, "the same file as " + written);
}

}  // namespace vek
