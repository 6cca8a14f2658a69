// An open document: the text the editor holds, which may differ from the file on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lsp/positions.h"

namespace vek::lsp {

struct Document {
  std::string uri;
  std::optional<std::string> path;  // the file its URI names, for a "file:" URI
  std::string text;
  int version = 0;
};

// The text with a CR before every LF alone. Editors keep line ends apart from the text; VEK reads
// the file as saved, and the line ends of the file on disk are a finding of their own. Positions
// in it are those of the text.
std::string WithCarriageReturns(std::string_view text);

// Replaces the text between two positions by newText, as an incremental change asks; a start
// after the end counts as the end.
void ApplyChange(std::string& text, Position start, Position end, std::string_view newText,
                 PositionEncoding encoding);

}  // namespace vek::lsp
