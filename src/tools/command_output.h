// How vek-map and vek-dump hand on what their command collected (map.h, dump_command.h): the
// output to standard output, then the messages to standard error.
#pragma once

#include <string_view>

#include "base/platform.h"

namespace vek {

// out goes to the console, then each line of errors to standard error. Output that cannot be
// written is a failure: one more line names it, and the status is 1.
int WriteCommandOutput(Console& console, std::string_view program, int status, std::string_view out,
                       std::string_view errors);

}  // namespace vek
