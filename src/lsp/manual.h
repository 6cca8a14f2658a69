// The command reference's text of each keyword, built into the program from docs/commands.md.
#pragma once

#include <span>
#include <string_view>

namespace vek::lsp {

struct ManualEntry {
  std::string_view keywords;   // the keywords of one row of the keyword index, blank-separated
  std::string_view arguments;  // as the index gives them: "integer, number", "-" for none
  std::string_view text;       // the section the row links to, in Markdown
};

std::span<const ManualEntry> Manual();
// The entry of a keyword (trimmed, lower case); nullptr when the manual has none.
const ManualEntry* ManualEntryOf(std::string_view keyword);

}  // namespace vek::lsp
