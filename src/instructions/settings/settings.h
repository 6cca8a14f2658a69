// The file settings: the directory and file-name instructions, whose values the report, save and
// library placement use when they open their files (run/run.h holds them). The check
// (check/check.h) sets its names by the same rules.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

std::string AddTrailingBackslash(std::string_view text);
// What "input" does with its name: it names the source and, beside the command file, the
// report; from the report on the open source keeps its name.
void TakeInputName(FileSettings& f, const CommandState& c, std::string_view name);

void SetOutputDirectory(Run& run);
void SetInputDirectory(Run& run);
void SetLibraryDirectory(Run& run);
void SetOutputName(Run& run);
void SetInputName(Run& run);

}  // namespace vek
