#include "app/dispatch.h"

#include "app/settings.h"

namespace vek {

namespace {

// One row per instruction, in the order of the command language's reference.
constexpr DispatchRow kDispatchTable[] = {
    {{"outdir"}, SetOutputDirectory},
    {{"indir"}, SetInputDirectory},
    {{"libdir"}, SetLibraryDirectory},
    {{"output"}, SetOutputName},
    {{"input"}, SetInputName},
};

}  // namespace

std::span<const DispatchRow> DispatchTable() { return kDispatchTable; }

const DispatchRow* FindDispatchRow(std::string_view keyword) {
  if (keyword.empty()) return nullptr;
  for (const DispatchRow& row : kDispatchTable) {
    for (std::string_view k : row.keywords) {
      if (k == keyword) return &row;
    }
  }
  return nullptr;
}

}  // namespace vek
