/*
 * Fills the item slots from a reader until END, the end of the file or the last slot, and tells
 * which of these came first.
 */
#include "run/item_list.h"

#include <optional>
#include <string>

#include "base/fatal.h"

namespace vek {

namespace {

std::optional<std::string> NextNonEmpty(ItemReader& reader) {
  std::optional<std::string> item;
  do {
    item = reader.ReadItem();
  } while (item && item->empty());
  return item;
}

}  // namespace

ItemListLoad LoadItemList(CommandState& c, ItemReader& reader, bool lookPastEnd,
                          std::vector<ItemSpan>* spans) {
  ItemListLoad load;
  // Raised only once END is found, so a list that ends any other way counts no items, though its
  // slots are filled.
  c.itemCount = 0;
  // The empty span for slot 0 makes each later index equal its slot.
  if (spans != nullptr) spans->assign(1, ItemSpan{});
  for (int i = 1; i <= kItemSlots; ++i) {
    std::optional<std::string> item = NextNonEmpty(reader);
    if (!item) {
      load.end = ListEnd::kEndOfFile;
      return load;
    }
    c.items.Put(static_cast<size_t>(i), std::move(*item));
    c.itemLines.Put(static_cast<size_t>(i), reader.line());
    if (spans != nullptr) spans->push_back(reader.span());
    const std::string_view text = c.items[static_cast<size_t>(i)];
    // END keeps a slot and a line just past the count, where DiagnosticPlace looks them up. Other
    // spellings, such as "End", are ordinary items.
    if (text == "END" || text == "end") {
      c.itemCount = static_cast<int16_t>(i - 1);
      if (lookPastEnd) {
        // The run reads nothing after END: an item too long to keep there is an item all the same.
        try {
          if (NextNonEmpty(reader)) load.afterEndLine = reader.line();
        } catch (const FatalStop&) {
          load.afterEndLine = reader.line();
        }
      }
      return load;
    }
  }
  load.end = ListEnd::kTooMany;
  return load;
}

}  // namespace vek
