// The dispatch table: every keyword of the command language, the action it runs, how that
// action takes its argument items and what it needs before it. The actions live in the folders
// beside it: settings/, report/, select/, edit/ and generate/; the loop (driver/loop.h) and the
// check (check/check.h) read the table, and the fuzz grammar is drawn from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "run/run.h"
#include "scenery/layout.h"
#include "scenery/store.h"

namespace vek {

using Action = void (*)(Run&);

// What an argument item is to the action that takes it.
enum class ItemKind : uint8_t {
  kNone,  // no further item
  kText,  // taken as read
  kOutputDirectory,
  kInputDirectory,
  kLibraryDirectory,
  kOutputName,
  kInputName,    // the source file
  kLibraryName,  // opened in the library directory
  kImportName,   // opened as given
  kExportName,   // written as given
  kCriterion,    // the find criterion word
  kFrequency,    // a frequency text, "1ab.cd" (kilohertz for an NDB)
  kInteger,      // 16-bit, rounded
  kWideInteger,  // 32-bit, rounded
  kReal,
  kSingle,  // kept as a 32-bit real
  kFeet,    // a real times 1.033, rounded to 16 bits
};

// One argument item. A number outside low to high is taken but does not work as meant; a
// gating item takes no further item then.
struct ItemRule {
  ItemKind kind = ItemKind::kNone;
  int32_t low = INT32_MIN;
  int32_t high = INT32_MAX;
  bool gates = false;
  constexpr bool operator==(const ItemRule&) const = default;
};

// An element class, and an element number within one.
inline constexpr ItemRule kClassItem = {ItemKind::kInteger, 1, kClassCount};
inline constexpr ItemRule kElementItem = {ItemKind::kInteger, 1, kMaxElements};

// What an instruction does to the run, as far as its place in the command file matters.
enum class Effect : uint8_t {
  kSetting,        // stores a value; may stand anywhere
  kReportSetting,  // stores a value the report takes, so after "report" it changes nothing
  kReport,         // opens the files and reads the scenery
  kChange,         // changes elements; stops the run before "report"
  kDeletion,       // empties elements, so that "save" asks first; stops the run before "report"
  kAddition,       // adds an element; stops the run before "report"
  kReading,        // reads elements; stops the run before "report"
  kSave,           // writes the created file; stops the run before "report"
  kLineChange,     // changes the lines that "find" chose by "number" or "color"
  kAreaChange,     // changes the areas that "find" chose by "number", "range" or "color"
};

struct DispatchRow {
  std::array<std::string_view, 3> keywords;
  void (&action)(Run&);  // a reference, so that no row can be without its action
  // The argument items in the order the action takes them; kNone ends the list.
  std::array<ItemRule, 3> items{};
  Effect effect = Effect::kSetting;
};

std::span<const DispatchRow> DispatchTable();
// The row whose keywords hold keyword (already trimmed and lower case); nullptr for a comment.
const DispatchRow* FindDispatchRow(std::string_view keyword);

}  // namespace vek
