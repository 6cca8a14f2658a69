// The text of "vek --help", shown instead of a run; options.h finds the options that ask for it
// and for --version, whose text every program shares (base/program.h).
#pragma once

#include <string_view>

namespace vek {

std::string_view HelpText();

}  // namespace vek
