// The items of a command file as the instruction loop takes them: which are instructions, which
// the argument items of one, which comments, for highlighting, completion, hover and the outline.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instructions/dispatch.h"

namespace vek::lsp {

enum class Role {
  kInstruction,
  kArgument,  // an argument item of the instruction before it
  kComment,   // no keyword, where the loop looks for one
  kEnd,       // the END item
  kIgnored,   // after END or past the last item slot: never read
};

struct LaidItem {
  std::string text;  // as read
  size_t begin = 0;  // its bytes in the document
  size_t end = 0;
  Role role = Role::kComment;
  const DispatchRow* row = nullptr;  // of an instruction, or of the instruction an argument is of
  int argument = -1;                 // which argument item, from 0
  size_t instruction = 0;            // the index of that instruction among the items
  bool quoted = false;
};

// What an item at a place would be to the loop: an instruction (or comment), or an argument.
struct Slot {
  const DispatchRow* row = nullptr;  // of the argument's instruction; nullptr: the loop's own
  int argument = -1;
  bool ignored = false;  // after END: nothing there is read
};

struct Layout {
  std::vector<LaidItem> items;
  // The item whose bytes hold or touch offset; nullptr between items.
  const LaidItem* ItemAt(size_t offset) const;
  // What an item beginning at offset would be, the items before it standing as they are.
  Slot SlotAt(size_t offset) const;
};

// Lays out a document's items. A document still without END is laid out as if END followed its
// last item, as a file being written will have it; an item too long to read ends the items.
Layout LayOut(std::string_view text);

// True when the argument's rule lets the instruction take the items after it.
bool TakesFurther(const ItemRule& rule, std::string_view text);

// What an argument item names: a directory, a file, or neither.
bool NamesDirectory(ItemKind kind);
bool NamesFile(ItemKind kind);

}  // namespace vek::lsp
