// The edit distance behind the check's "did you mean": the fewest insertions, deletions,
// replacements and swaps of two neighbours that turn one word into another. Its user is
// check.cc.
#pragma once

#include <string_view>

namespace vek {

int EditDistance(std::string_view a, std::string_view b);

}  // namespace vek
