/*
 * Finds the manual's entry for a keyword by going through the table that is compiled in, row by
 * row and word by word.
 */
#include "lsp/manual.h"

namespace vek::lsp {

namespace {

constexpr ManualEntry kManual[] = {
#include "lsp/manual_text.inc"
};

}  // namespace

std::span<const ManualEntry> Manual() { return kManual; }

const ManualEntry* ManualEntryOf(std::string_view keyword) {
  for (const ManualEntry& entry : kManual) {
    for (std::string_view rest = entry.keywords; !rest.empty();) {
      const size_t blank = rest.find(' ');
      if (rest.substr(0, blank) == keyword && !keyword.empty()) return &entry;
      // Drops the word just compared and its blank, or all that is left after the last word, which
      // ends the loop.
      rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    }
  }
  return nullptr;
}

}  // namespace vek::lsp
