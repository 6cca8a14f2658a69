// The dispatch table: every keyword of the command language and the action it runs.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "run/run.h"

namespace vek {

using Action = void (*)(Run&);

struct DispatchRow {
  std::array<std::string_view, 3> keywords;
  void (&action)(Run&);  // a reference, so that no row can be without its action
};

std::span<const DispatchRow> DispatchTable();
// The row whose keywords hold keyword (already trimmed and lower case); nullptr for a comment.
const DispatchRow* FindDispatchRow(std::string_view keyword);

}  // namespace vek
