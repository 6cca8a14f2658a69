/*
 * Turns a laid-out command file into two answers for an editor: the semantic tokens that colour
 * its items and the outline of its instructions. Both answers pass the document through
 * WithCarriageReturns and build the layout and the LineIndex on that one string. The offsets in
 * the layout mean something only in that string, so the two must not be built on different texts.
 * Nothing is kept between calls.
 */
#include "base/items.h"
#include "lsp/features.h"
#include "lsp/layout.h"

namespace vek::lsp {

namespace {

// The token types, by the protocol's standard names so that every theme colours them.
enum TokenType { kInstruction, kValue, kFileName, kQuotedText, kComment };
// A token is sent as an index into this list, so the order must follow TokenType: kFileName is 2
// and is read as "parameter".
constexpr std::string_view kTokenTypes[] = {"keyword", "number", "parameter", "string", "comment"};

TokenType TypeOf(const LaidItem& item) {
  switch (item.role) {
    case Role::kInstruction:
    case Role::kEnd:
      return kInstruction;
    case Role::kArgument: {
      // LayOut gives every argument item a row and an argument index from 0 up, so neither needs a
      // check here.
      const ItemKind kind = item.row->items[static_cast<size_t>(item.argument)].kind;
      if (NamesFile(kind) || NamesDirectory(kind)) return kFileName;
      return item.quoted ? kQuotedText : kValue;
    }
    // Items after END take this branch too and are coloured like comments.
    default:
      return kComment;
  }
}

}  // namespace

Json TokenLegend() { return {{"tokenTypes", kTokenTypes}, {"tokenModifiers", Json::array()}}; }

Json SemanticTokens(const Document& document, PositionEncoding encoding) {
  const std::string text = WithCarriageReturns(document.text);
  const LineIndex index(text, encoding);
  std::vector<int> data;
  Position last;
  for (const LaidItem& item : LayOut(text).items) {
    const int type = TypeOf(item);
    const Position from = index.PositionOf(item.begin);
    const Position to = index.PositionOf(item.end);
    // A token stays on one line: an item over several is given a piece on each.
    for (int line = from.line; line <= to.line; ++line) {
      const int start = line == from.line ? from.character : 0;
      const int end =
          line == to.line ? to.character : index.PositionOf(index.LineEnd(line)).character;
      // An empty piece, as from a blank line inside an item, is left out before last is touched,
      // so the next token still counts from the last one sent.
      if (end <= start) continue;
      data.insert(data.end(), {line - last.line, line == last.line ? start - last.character : start,
                               end - start, type, 0});
      last = {line, start};
    }
  }
  return {{"data", data}};
}

Json DocumentSymbols(const Document& document, PositionEncoding encoding) {
  const std::string text = WithCarriageReturns(document.text);
  const LineIndex index(text, encoding);
  const Layout layout = LayOut(text);
  Json symbols = Json::array();
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const LaidItem& item = layout.items[i];
    if (item.role != Role::kInstruction) continue;
    std::string detail;
    size_t end = item.end;
    // The arguments stand directly behind their instruction and carry its index. Arguments "1" and
    // "2" give the detail "1,2", and range grows to the end of the last one while selectionRange
    // stays on the keyword.
    for (size_t j = i + 1; j < layout.items.size() && layout.items[j].role == Role::kArgument &&
                           layout.items[j].instruction == i;
         ++j) {
      detail += (detail.empty() ? "" : ",") + layout.items[j].text;
      end = layout.items[j].end;
    }
    Json symbol = {{"name", std::string(TrimBlanks(item.text))},
                   {"kind", 12},  // function
                   {"range", RangeJson(index, item.begin, end)},
                   {"selectionRange", RangeJson(index, item.begin, item.end)}};
    if (!detail.empty()) symbol["detail"] = detail;
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

}  // namespace vek::lsp
