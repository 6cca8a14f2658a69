/*
 * Answers a hover by finding the item under the cursor and writing Markdown about it. An
 * instruction shows its usage and the manual's text; an argument shows what its value means as a
 * frequency, an element class or a colour, as its rule or the colour table below decides.
 * ValueText returns an empty string where it has nothing to tell, and Hover turns that into a null
 * result.
 */
#include <cstdio>

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "lsp/features.h"
#include "lsp/layout.h"
#include "lsp/manual.h"
#include "scenery/colours.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek::lsp {

namespace {

// The argument items whose values are colour numbers, or a row of the colour table; the table
// itself tells frequencies and element classes.
struct ColourItem {
  std::string_view keyword;
  // Counted from 0, as LaidItem::argument is.
  int argument;
  // True where the number picks a row of the table; it changes only the wording Colour uses.
  bool row;
};
constexpr ColourItem kColourItems[] = {
    {"color", 0, false}, {"color", 1, false}, {"color", 2, false},    {"map", 0, true},
    {"map", 1, false},   {"map", 2, false},   {"mapcheck", 0, false}, {"mapcheck", 1, false},
    {"patch", 0, false}, {"patch", 1, false}, {"find", 1, false},  // with the criterion "color"
};

// A text that makes no number, such as one still being typed, raises FatalStop; caught here, it
// costs only the hover text and not the request.
std::optional<int> IntegerOf(std::string_view text) {
  try {
    return ToInteger(NumberValue(text));
  } catch (const FatalStop&) {
    return std::nullopt;
  }
}

std::string Colour(int value, bool row) {
  const std::string number = std::to_string(value);
  // The range is checked before the value becomes an index: -1 cast to size_t would be a huge one.
  if (value < 0 || value >= kColourRows) {
    return row ? "colour table row " + number + ": no row (0 to 15), so `map` changes nothing"
               : "colour " + number + ": no colour of the colour table (0 to 15)";
  }
  const ColourRow& colour = kInitialColourTable[static_cast<size_t>(value)];
  return std::string(row ? "colour table row " : "colour ") + number + ": " +
         std::string(colour.name) + " (at the start of a run dusk " +
         std::to_string(colour.duskValue) + ", night " + std::to_string(colour.nightValue) + ")";
}

std::string Class(int value) {
  // Classes count from 1 and index kClassLayouts directly, without subtracting 1.
  if (value < 1 || value > kClassCount) return "no element class (1 to 9)";
  const std::string_view label = kClassLayouts[static_cast<size_t>(value)].label;
  // Only the label's first word is shown; without a blank, find gives npos and substr keeps the
  // whole label.
  return "element class " + std::to_string(value) + ": " +
         std::string(label.substr(0, label.find(' ')));
}

// The frequency the radio records make of a text, by their own pieces.
std::string Frequency(std::string_view text) {
  const FrequencyPieces station = StationFrequency(text);
  std::string megahertz = "refused by `atis`, `com` and `vor` (a piece is no digit pair)";
  if (station.AreDigitPairs()) {
    char shown[32];
    // The leading 1 is fixed: pieces 18 and 30 are shown as "118.30 MHz".
    std::snprintf(shown, sizeof shown, "1%02d.%02d MHz", station.pieces[0], station.pieces[1]);
    megahertz = std::string(shown) + " for `atis`, `com` and `vor`";
  }
  const FrequencyPieces beacon = BeaconFrequency(kNdbType, text);
  std::string kilohertz = "refused by `ndb`";
  if (beacon.AreDigitPairs()) {
    // A pair[1] of 3 and a first piece of 50 make 350 kHz.
    kilohertz = std::to_string(beacon.pair[1] * 100 + beacon.pieces[0]) + " kHz for `ndb`";
  }
  return megahertz + "; " + kilohertz;
}

std::string ValueText(const Layout& layout, const LaidItem& item) {
  const ItemRule& rule = item.row->items[static_cast<size_t>(item.argument)];
  // Decided on the text before a number is made of it, so a frequency that is no integer still
  // gets its answer.
  if (rule.kind == ItemKind::kFrequency) return Frequency(item.text);
  const std::optional<int> value = IntegerOf(item.text);
  if (!value) return {};
  if (rule == kClassItem) return Class(*value);
  for (const ColourItem& c : kColourItems) {
    // Compared by dispatch row and not by spelling, so any other keyword that leads to the same
    // row matches as well.
    if (FindDispatchRow(c.keyword) != item.row || c.argument != item.argument) continue;
    // The second argument of `find` is a colour only under the criterion "color". That criterion
    // is the item right behind the instruction, and it exists whenever argument 1 does.
    if (c.keyword == "find" &&
        LowerCase(TrimBlanks(layout.items[item.instruction + 1].text)) != "color") {
      return {};
    }
    return Colour(*value, c.row);
  }
  return {};
}

}  // namespace

Json Hover(const Document& document, Position position, PositionEncoding encoding) {
  const std::string text = WithCarriageReturns(document.text);
  const LineIndex index(text, encoding);
  const Layout layout = LayOut(text);
  const LaidItem* item = layout.ItemAt(index.OffsetOf(position));
  // This becomes a JSON null, the protocol's answer for "no hover here".
  if (item == nullptr) return nullptr;
  std::string shown;
  if (item->role == Role::kInstruction) {
    // The same trimming and lower case by which LayOut found the row; ManualEntryOf compares
    // exactly and needs them too.
    const std::string keyword = LowerCase(TrimBlanks(item->text));
    shown = "**" + Usage(*item->row, keyword, false) + "**";
    if (const ManualEntry* entry = ManualEntryOf(keyword))
      shown += "\n\n" + std::string(entry->text);
  } else if (item->role == Role::kArgument) {
    shown = ValueText(layout, *item);
  }
  // Comments, END, ignored items and values without a known meaning all end here.
  if (shown.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", shown}}},
          {"range", RangeJson(index, item->begin, item->end)}};
}

}  // namespace vek::lsp
