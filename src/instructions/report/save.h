// Save: writes the created file from the header copy and the current bodies of the element
// store (scenery/store.h), which the report (report.h) filled; the name guards: run/names.h.
#pragma once

#include "run/run.h"

namespace vek {

void RunSave(Run& run);

}  // namespace vek
