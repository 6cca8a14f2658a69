/*
 * Gives each item of a command file the role the instruction loop would give it. LayOut reads the
 * items in turn and asks After what the item before leaves open: an argument, a new instruction or
 * nothing more. SlotAt asks After the same question for a cursor, so both follow the same rules.
 * ItemAt and SlotAt search by bisection and rely on the items being in document order.
 */
#include "lsp/layout.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "run/run.h"

namespace vek::lsp {

// With a gating rule from 1 to 3, "2" lets the next argument follow, while "4" ends the
// instruction and the next item is a new one.
bool TakesFurther(const ItemRule& rule, std::string_view text) {
  if (!rule.gates) return true;
  try {
    const int16_t value = ToInteger(NumberValue(text));
    return value >= rule.low && value <= rule.high;
  } catch (const FatalStop&) {
    return false;  // the run stops there
  }
}

bool NamesDirectory(ItemKind kind) {
  return kind == ItemKind::kOutputDirectory || kind == ItemKind::kInputDirectory ||
         kind == ItemKind::kLibraryDirectory;
}

bool NamesFile(ItemKind kind) {
  switch (kind) {
    case ItemKind::kOutputName:
    case ItemKind::kInputName:
    case ItemKind::kLibraryName:
    case ItemKind::kImportName:
    case ItemKind::kExportName:
      return true;
    default:
      return false;
  }
}

namespace {

// The used rules stand first in a row, and the first kNone ends them; a row without one counts in
// full.
int RuleCount(const DispatchRow& row) {
  int n = 0;
  for (const ItemRule& rule : row.items) {
    if (rule.kind == ItemKind::kNone) break;
    ++n;
  }
  return n;
}

// What follows an item to the loop.
Slot After(const LaidItem& item) {
  // Being ignored passes from item to item, so everything behind END stays unread.
  if (item.role == Role::kEnd || item.role == Role::kIgnored) return {nullptr, -1, true};
  if (item.row == nullptr) return {};
  // An instruction itself has argument -1, so what follows it is argument 0.
  const int next = item.argument + 1;
  if (next >= RuleCount(*item.row)) return {};
  if (item.argument >= 0 &&
      !TakesFurther(item.row->items[static_cast<size_t>(item.argument)], item.text)) {
    return {};
  }
  return {item.row, next};
}

}  // namespace

const LaidItem* Layout::ItemAt(size_t offset) const {
  // Finds the first item ending at or behind the offset. With items at [0, 5) and [6, 8), offset 5
  // still touches the first, 6 is in the second and 9 finds none.
  auto it = std::lower_bound(items.begin(), items.end(), offset,
                             [](const LaidItem& item, size_t at) { return item.end < at; });
  return it != items.end() && it->begin <= offset ? &*it : nullptr;
}

Slot Layout::SlotAt(size_t offset) const {
  // Finds the last item that begins before the offset. One beginning exactly there is left out, as
  // its own place is what is asked about.
  auto it = std::lower_bound(items.begin(), items.end(), offset,
                             [](const LaidItem& item, size_t at) { return item.begin < at; });
  if (it == items.begin()) return {};
  return After(*(it - 1));
}

Layout LayOut(std::string_view text) {
  Layout layout;
  ItemReader reader(text);
  int slot = 0;
  bool ended = false;
  for (;;) {
    std::optional<std::string> read;
    try {
      read = reader.ReadItem();
    } catch (const FatalStop&) {
      break;
    }
    if (!read) break;
    // An empty item takes no slot and leaves the open argument open.
    if (read->empty()) continue;
    LaidItem item{std::move(*read), reader.span().begin, reader.span().end};
    item.quoted = text[item.begin] == '"';
    ++slot;
    const Slot place = layout.items.empty() ? Slot{} : After(layout.items.back());
    // The order of these tests matters. END comes before the argument test, so it ends the file
    // even where an argument is due; only "END" and "end" count, and "End" goes on to the tests
    // below.
    if (ended || place.ignored || slot > kItemSlots) {
      item.role = Role::kIgnored;
    } else if (item.text == "END" || item.text == "end") {
      item.role = Role::kEnd;
      ended = true;
    } else if (place.row != nullptr) {
      item.role = Role::kArgument;
      item.row = place.row;
      item.argument = place.argument;
      // Copied from the item before, so all arguments of an instruction carry the index of that
      // instruction.
      item.instruction = layout.items.back().instruction;
    } else {
      item.row = FindDispatchRow(LowerCase(TrimBlanks(item.text)));
      item.role = item.row == nullptr ? Role::kComment : Role::kInstruction;
      item.instruction = layout.items.size();
    }
    layout.items.push_back(std::move(item));
  }
  return layout;
}

}  // namespace vek::lsp
