// The file-name guards: no file the run writes may replace one it still reads or writes. The
// guards by name ask the file system only whether names stand for one file, so the check asks
// them too, without opening a file; those by identity need the open files. Neighbours: the
// report, save and export call them; check/check.cc words their answers as findings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

// The temporary file of an output directory.
std::string TemporaryName(std::string_view outputDirectory);

// A name the run would write that stands for a file it still reads or writes.
enum class NameClash : uint8_t {
  kNone,
  kReportIsSource,     // the report file would replace the source
  kCreatedIsSource,    // the created file would replace the source
  kCreatedIsRunFile,   // the created file would replace the report or temporary file
  kSourceIsTemporary,  // the changed bodies would overwrite the source
  kExportIsRunFile,    // an export would replace the source, report or temporary file
};

// The run's message for a clash, after which it stops.
std::string_view ClashMessage(NameClash clash);

// Before the report opens its files: the report file against the source in the input directory.
NameClash ReportNameClash(FileSystem& files, const FileSettings& f);
// From the report on, with the names completed: the created file, and the source against the
// temporary file.
NameClash CreatedNameClash(FileSystem& files, const FileSettings& f);
NameClash SourceNameClash(FileSystem& files, const FileSettings& f);
NameClash ExportNameClash(FileSystem& files, const FileSettings& f, std::string_view name);

// The file the run goes on writing, "report" or "temporary", that a file to read (an import or
// library file) is named as; empty when none. The run itself asks by identity once it is open.
std::string_view WrittenFileNamed(FileSystem& files, const FileSettings& f, std::string_view name);

// Stops the run with the clash's message; nothing for kNone.
void StopAtClash(Run& run, NameClash clash);
// Stops the run when file, opened for reading (an import or library file named name), is the
// report or the temporary file, which the run goes on writing.
void CheckReadFile(Run& run, const File& file, std::string_view name);

}  // namespace vek
