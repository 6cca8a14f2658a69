// The file-name guards: no file the run writes may replace one it still reads or writes.
#pragma once

#include <string_view>

#include "run/run.h"

namespace vek {

// True when name denotes the source, report or temporary file, which stay open for the run.
bool IsRunFile(Run& run, std::string_view name);
// Stops the run when the created file would replace the source, report or temporary file.
void CheckCreatedFileName(Run& run);
// Stops the run when file, opened for reading (an import or library file named name), is the
// report or the temporary file, which the run goes on writing.
void CheckReadFile(Run& run, const File& file, std::string_view name);

}  // namespace vek
