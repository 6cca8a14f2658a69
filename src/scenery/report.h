// The report: opens the files, indexes every element, writes the report file, and takes the
// header copy that save writes.
#pragma once

#include <string_view>

#include "app/run.h"

namespace vek {

// The "report" row: the report runs once, then the parameters take the scenery centre.
void ReportInstruction(Run& run);
void RunReport(Run& run);
void DiagnoseInstruction(Run& run);

// True when name denotes the source, report or temporary file, which stay open for the run.
bool IsRunFile(Run& run, std::string_view name);
// Stops the run when the created file would replace the source, report or temporary file.
void CheckCreatedFileName(Run& run);

}  // namespace vek
