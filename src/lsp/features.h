// What the editor asks about a document besides its findings: completion, hover, highlighting
// and the outline, each worked out from the items as the instruction loop takes them.
#pragma once

#include <string>
#include <string_view>

#include "base/platform.h"
#include "instructions/dispatch.h"
#include "lsp/document.h"
#include "lsp/json.h"
#include "lsp/positions.h"

namespace vek::lsp {

// An instruction with the shape of its argument items, as the dispatch table gives them:
// "color,integer,integer,integer"; with placeholders for a snippet: "color,${1:integer},...".
std::string Usage(const DispatchRow& row, std::string_view keyword, bool snippet);

// Keywords where the loop takes an instruction, file names from the document's directory where
// an instruction takes one, the criteria of "find"; nothing inside a quoted text.
Json Completion(FileSystem& files, const Document& document, Position position,
                PositionEncoding encoding, bool snippets);

// The manual's text of a keyword; what a value means where that is known. Null elsewhere.
Json Hover(const Document& document, Position position, PositionEncoding encoding);

// The token types of the highlighting, in the order SemanticTokens counts them.
Json TokenLegend();
// Every item as an instruction, value, file name, quoted text or comment.
Json SemanticTokens(const Document& document, PositionEncoding encoding);

// Each instruction with its argument items, as document symbols.
Json DocumentSymbols(const Document& document, PositionEncoding encoding);

}  // namespace vek::lsp
