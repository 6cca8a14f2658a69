/*
 * Tells whether a name or an open file stands for one the run still needs, and stops the run if
 * so. The functions that return a NameClash only compare names through the file system;
 * StopAtClash turns their answer into the message and the stop. CheckReadFile compares the
 * identities of files instead, so it finds a match only once the report or temporary file is open.
 */
#include "run/names.h"

#include <optional>

#include "run/screen.h"

namespace vek {

namespace {

// True when name denotes the source, report or temporary file, which stay open for the run.
bool IsRunFile(FileSystem& files, const FileSettings& f, std::string_view name) {
  for (const std::string* open : {&f.inputName, &f.reportName, &f.temporaryName}) {
    // A name not set yet is empty and is passed over, not compared.
    if (!open->empty() && files.SameFile(name, *open)) return true;
  }
  return false;
}

}  // namespace

// The directory must bring its own separator: "out/" gives "out/vek.xxx", but "out" gives
// "outvek.xxx".
std::string TemporaryName(std::string_view outputDirectory) {
  return std::string(outputDirectory) + "vek.xxx";
}

std::string_view ClashMessage(NameClash clash) {
  switch (clash) {
    case NameClash::kNone:
      break;
    case NameClash::kReportIsSource:
      return "Report file cannot be the same as input, please correct.";
    case NameClash::kCreatedIsSource:
      return "Output file cannot be the same as input, please correct.";
    case NameClash::kCreatedIsRunFile:
      return "Output file cannot be the report or temporary file, please correct.";
    case NameClash::kSourceIsTemporary:
      return "Input file cannot be the temporary file, please correct.";
    case NameClash::kExportIsRunFile:
      return "Export file cannot be the input, report or temporary file, please correct.";
  }
  // Reached for kNone, whose message is empty.
  return {};
}

// The input name is joined to its directory here; the later guards compare it as it stands,
// completed by then.
NameClash ReportNameClash(FileSystem& files, const FileSettings& f) {
  // Replacing the report file must not destroy the source before it is read.
  if (!f.reportName.empty() && files.SameFile(f.reportName, f.inputDirectory + f.inputName)) {
    return NameClash::kReportIsSource;
  }
  return NameClash::kNone;
}

NameClash CreatedNameClash(FileSystem& files, const FileSettings& f) {
  // The source comes first because IsRunFile covers it too and would lead to the message about the
  // report or temporary file.
  if (files.SameFile(f.outputName, f.inputName)) return NameClash::kCreatedIsSource;
  if (IsRunFile(files, f, f.outputName)) return NameClash::kCreatedIsRunFile;
  return NameClash::kNone;
}

NameClash SourceNameClash(FileSystem& files, const FileSettings& f) {
  // Bodies written to the temporary file would overwrite the source.
  return files.SameFile(f.inputName, f.temporaryName) ? NameClash::kSourceIsTemporary
                                                      : NameClash::kNone;
}

NameClash ExportNameClash(FileSystem& files, const FileSettings& f, std::string_view name) {
  // Replacing one of these would destroy the source, the report or the changed bodies.
  return IsRunFile(files, f, name) ? NameClash::kExportIsRunFile : NameClash::kNone;
}

// The source is not among the answers, since reading it again overwrites nothing.
std::string_view WrittenFileNamed(FileSystem& files, const FileSettings& f, std::string_view name) {
  if (!f.reportName.empty() && files.SameFile(name, f.reportName)) return "report";
  if (!f.temporaryName.empty() && files.SameFile(name, f.temporaryName)) return "temporary";
  return {};
}

void StopAtClash(Run& run, NameClash clash) {
  if (clash != NameClash::kNone) StopWithMessage(run, ClashMessage(clash));
}

void CheckReadFile(Run& run, const File& file, std::string_view name) {
  const std::optional<FileIdentity> read = file.Identity();
  // A file that gives no identity cannot be compared, so it passes.
  if (!read) return;
  std::string written;
  // The report's identity is already kept in run.open, while the temporary file is asked for its
  // own at each call. An open report that does not match still leads on to the temporary file.
  if (run.open.reportFile && read->SameFileAs(*run.open.reportFile)) {
    written = "the report file " + run.platform.files.ResolvedName(run.files.reportName);
  } else if (run.open.temporary) {
    const std::optional<FileIdentity> temporary = run.open.temporary->Identity();
    if (temporary && read->SameFileAs(*temporary)) {
      written = "the temporary file " + run.platform.files.ResolvedName(run.files.temporaryName);
    }
  }
  if (!written.empty()) Fail(Failure::kAccessError, name, "the same file as " + written);
}

}  // namespace vek
