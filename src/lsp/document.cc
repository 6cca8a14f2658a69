/*
 * Adjusts a document's text: its line ends for the check, and its content as the editor changes
 * it.
 */
#include "lsp/document.h"

#include <algorithm>

namespace vek::lsp {

std::string WithCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a LF without a CR before it gains one, so a second pass changes nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void ApplyChange(std::string& text, Position start, Position end, std::string_view newText,
                 PositionEncoding encoding) {
  // Offsets hold only for the text before the replacement, so each change needs a new index.
  const LineIndex index(text, encoding);
  const size_t from = index.OffsetOf(start);
  const size_t to = std::max(from, index.OffsetOf(end));
  text.replace(from, to - from, newText);
}

}  // namespace vek::lsp
