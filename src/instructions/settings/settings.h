// The directory and file-name instructions.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

std::string AddTrailingBackslash(std::string_view text);

void SetOutputDirectory(Run& run);
void SetInputDirectory(Run& run);
void SetLibraryDirectory(Run& run);
void SetOutputName(Run& run);
void SetInputName(Run& run);

}  // namespace vek
