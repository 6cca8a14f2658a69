// Loading the item list: the command file's items into slots 1 to 500, as start-up does and the
// check repeats. Neighbours: base/items.h reads the items, args.h hands them to the actions.
#pragma once

#include <vector>

#include "base/items.h"
#include "run/run.h"

namespace vek {

// How loading the item list ended.
enum class ListEnd {
  kEndItem,    // at the END item; itemCount is the number of items before it
  kEndOfFile,  // the file ended before its END item
  kTooMany,    // 500 items and no END among them: itemCount is 0, no instruction runs
};

struct ItemListLoad {
  ListEnd end = ListEnd::kEndItem;
  int afterEndLine = 0;  // asked for: the line of the first item after END, 0 when none
};

// Loads the non-empty items of the reader into the item list with the line of each and sets
// itemCount. It stops at the END item, or with lookPastEnd reads on to the next non-empty item.
// Where spans is given, it gets where each item stands in the file, by slot (slot 0 unused).
ItemListLoad LoadItemList(CommandState& c, ItemReader& reader, bool lookPastEnd = false,
                          std::vector<ItemSpan>* spans = nullptr);

}  // namespace vek
