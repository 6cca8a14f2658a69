/*
 * Works out what the editor offers at a position. Completion lays the text out into items, finds
 * the one at the cursor and the slot it fills, and lets the slot decide between keywords,
 * directory entries and the criteria. The range to replace is worked out once and goes into each
 * proposal, so that accepting one overwrites the whole item, not just the part before the cursor.
 * Usage builds a keyword's text from its dispatch row, both for display and for insertion.
 */
#include <algorithm>

#include "lsp/diagnostics.h"
#include "lsp/features.h"
#include "lsp/layout.h"
#include "lsp/manual.h"

namespace vek::lsp {

namespace {

std::string_view ShapeName(ItemKind kind) {
  switch (kind) {
    case ItemKind::kNone:
      return {};
    case ItemKind::kOutputDirectory:
    case ItemKind::kInputDirectory:
    case ItemKind::kLibraryDirectory:
      return "directory";
    case ItemKind::kOutputName:
    case ItemKind::kInputName:
    case ItemKind::kLibraryName:
    case ItemKind::kImportName:
    case ItemKind::kExportName:
      return "file";
    case ItemKind::kCriterion:
      return "criterion";
    case ItemKind::kFrequency:
      return "frequency";
    case ItemKind::kInteger:
    case ItemKind::kWideInteger:
      return "integer";
    case ItemKind::kReal:
    case ItemKind::kSingle:
    case ItemKind::kFeet:
      return "number";
    case ItemKind::kText:
      return "text";
  }
  return {};
}

// Inside a quoted text: after its opening quote and before a closing one.
bool InsideQuotes(const LaidItem& item, std::string_view text, size_t offset) {
  if (!item.quoted || offset <= item.begin) return false;
  // A lone quote is an opening one, hence the minimum length of 2. For a closed "ab" at bytes 5 to
  // 9, offset 8 is inside and 9 is not; without the closing quote the item ends at 8, and 8 is
  // still inside.
  const bool closed = item.end - item.begin >= 2 && text[item.end - 1] == '"';
  return offset < item.end || !closed;
}

Json Keywords(const Json& range, bool snippets) {
  Json items = Json::array();
  for (const DispatchRow& row : DispatchTable()) {
    for (std::string_view keyword : row.keywords) {
      if (keyword.empty()) continue;
      // A keyword without arguments has no placeholders and goes in as plain text. An editor
      // without snippets gets the shape words themselves, such as "color,integer,integer,integer".
      const bool snippet = snippets && row.items[0].kind != ItemKind::kNone;
      Json item = {{"label", keyword},
                   {"kind", 14},  // keyword
                   {"detail", Usage(row, keyword, false)},
                   {"textEdit", {{"range", range}, {"newText", Usage(row, keyword, snippet)}}},
                   {"insertTextFormat", snippet ? 2 : 1}};
      if (const ManualEntry* entry = ManualEntryOf(keyword)) {
        item["documentation"] = {{"kind", "markdown"}, {"value", entry->text}};
      }
      items.push_back(std::move(item));
    }
  }
  return items;
}

// The entries of the directory the typed name is in, relative to the document's directory; a
// directory with the separator after it, so that the name can go on.
Json Names(FileSystem& files, const Document& document, std::string_view typed, bool directories,
           const Json& range) {
  Json items = Json::array();
  if (!document.path) return items;
  const size_t separator = typed.find_last_of("\\/");
  // The separator stays in the part, so it can be put before each entry as it stands: "maps\ro"
  // lists the directory "maps\" and proposes names that begin with "maps\". What follows the
  // separator filters nothing here.
  const std::string part = separator == std::string_view::npos
                               ? std::string()
                               : std::string(typed.substr(0, separator + 1));
  files.ForgetNames();  // the directory may have changed since the last look
  std::vector<DirectoryEntry> entries = files.List(DirectoryOf(*document.path) + "/" + part);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  for (const DirectoryEntry& entry : entries) {
    const bool directory = entry.kind == EntryKind::kDirectory;
    if (entry.kind == EntryKind::kNone || (directories && !directory)) continue;
    // A comma or line end would end the item; such a name cannot be written unquoted.
    if (entry.name.find_first_of(",\r\n\"") != std::string::npos) continue;
    const std::string name = part + entry.name + (directory ? "\\" : "");
    items.push_back({{"label", name},
                     {"kind", directory ? 19 : 17},  // folder, file
                     {"textEdit", {{"range", range}, {"newText", name}}}});
  }
  return items;
}

}  // namespace

std::string Usage(const DispatchRow& row, std::string_view keyword, bool snippet) {
  std::string usage(keyword);
  int n = 0;
  for (const ItemRule& rule : row.items) {
    // The first kNone ends the argument list; the rules after it are not looked at.
    if (rule.kind == ItemKind::kNone) break;
    const std::string shape(ShapeName(rule.kind));
    usage += snippet ? ",${" + std::to_string(++n) + ":" + shape + "}" : "," + shape;
  }
  return usage;
}

Json Completion(FileSystem& files, const Document& document, Position position,
                PositionEncoding encoding, bool snippets) {
  const std::string text = WithCarriageReturns(document.text);
  const LineIndex index(text, encoding);
  const size_t offset = index.OffsetOf(position);
  const Layout layout = LayOut(text);
  const LaidItem* item = layout.ItemAt(offset);
  if (item != nullptr && InsideQuotes(*item, text, offset)) return Json::array();
  // With no item at the cursor the range is empty, and a proposal is inserted there. Otherwise it
  // runs from the item's start to its end, or on to the cursor where that lies further.
  const size_t begin = item != nullptr ? item->begin : offset;
  const size_t end = item != nullptr ? std::max(item->end, offset) : offset;
  const Json range = RangeJson(index, begin, end);
  // Asked for the item's start, not the cursor, so that the slot is the one this item fills.
  const Slot slot = layout.SlotAt(begin);
  if (slot.ignored) return Json::array();
  if (slot.row == nullptr) return Keywords(range, snippets);
  // The row is set from here on, so the argument is an index into its items.
  const ItemKind kind = slot.row->items[static_cast<size_t>(slot.argument)].kind;
  const std::string_view typed = std::string_view(text).substr(begin, offset - begin);
  if (NamesFile(kind) || NamesDirectory(kind)) {
    return Names(files, document, typed, NamesDirectory(kind), range);
  }
  Json items = Json::array();
  if (kind == ItemKind::kCriterion) {
    for (std::string_view criterion : {"number", "color", "range"}) {
      items.push_back({{"label", criterion},
                       {"kind", 20},  // enum member
                       {"textEdit", {{"range", range}, {"newText", criterion}}}});
    }
  }
  return items;
}

}  // namespace vek::lsp
