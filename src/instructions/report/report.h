// The report: opens the files, indexes every element, writes the report file, and takes the
// header copy that save (save.h) writes. The walk it reads by: scenery/walk.h; the index it
// fills: scenery/store.h; the name guards it asks: run/names.h.
#pragma once

#include "run/run.h"

namespace vek {

// The "report" row: the report runs once, then the parameters take the scenery centre.
void ReportInstruction(Run& run);
void RunReport(Run& run);
void DiagnoseInstruction(Run& run);

}  // namespace vek
