// The texts of "vek --help" and "vek --version", shown instead of a run.
#pragma once

#include <optional>
#include <string_view>

namespace vek {

std::string_view HelpText();
std::string_view VersionText();

// The text to show when the whole command line is exactly "--help" or "--version"; any other
// command line names a command file.
std::optional<std::string_view> InformationRequest(int argc, const char* const* argv);

}  // namespace vek
