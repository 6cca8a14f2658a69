// The file-name guards: no file the run writes may replace one it still reads or writes.
#pragma once

#include <string_view>

#include "run/run.h"

namespace vek {

// True when name denotes the source, report or temporary file, which stay open for the run.
bool IsRunFile(Run& run, std::string_view name);
// Stops the run when the created file would replace the source, report or temporary file.
void CheckCreatedFileName(Run& run);

}  // namespace vek
