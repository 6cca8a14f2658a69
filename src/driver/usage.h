// The texts of "vek --help" and "vek --version", shown instead of a run; options.h finds the
// options that ask for them, base/program.h holds the version.
#pragma once

#include <string_view>

namespace vek {

std::string_view HelpText();
std::string_view VersionText();

}  // namespace vek
