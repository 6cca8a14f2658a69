/*
 * Maps the keywords of the command language to the functions that carry them out, through one
 * constant table. FindDispatchRow scans the rows in order and compares names exactly, so case
 * matters, and alternative names share a row. A row without an action counts as not found there,
 * while DispatchTable hands out the rows with and without one.
 */
#include "app/dispatch.h"

#include "app/settings.h"
#include "scenery/report.h"
#include "scenery/save.h"

namespace vek {

namespace {

// Every keyword of the command language, one row per instruction, with the action that carries
// it out. A row whose action is not there yet reads as a comment.
constexpr DispatchRow kDispatchTable[] = {
    {{"outdir"}, SetOutputDirectory},
    {{"indir"}, SetInputDirectory},
    {{"libdir"}, SetLibraryDirectory},
    {{"output"}, SetOutputName},
    {{"input"}, SetInputName},
    {{"library", "lib"}, nullptr},
    {{"report"}, ReportInstruction},
    {{"patch"}, nullptr},
    {{"atis"}, nullptr},
    {{"com", "atc"}, nullptr},
    {{"center"}, nullptr},
    {{"north"}, nullptr},
    {{"east"}, nullptr},
    {{"relative", "rel"}, nullptr},
    {{"alt"}, nullptr},
    {{"type", "class", "object"}, nullptr},
    {{"guils", "point"}, nullptr},
    {{"vor"}, nullptr},
    {{"diagnose"}, DiagnoseInstruction},
    {{"delete"}, nullptr},
    {{"import"}, nullptr},
    {{"export"}, nullptr},
    {{"setrange"}, nullptr},
    {{"ndb"}, nullptr},
    {{"custom"}, nullptr},
    {{"mapcheck"}, nullptr},
    {{"map"}, nullptr},
    {{"find"}, nullptr},
    {{"line"}, nullptr},
    {{"color"}, nullptr},
    {{"dots", "dot"}, nullptr},
    {{"taxi"}, nullptr},
    {{"river"}, nullptr},
    {{"poly"}, nullptr},
    {{"scale"}, nullptr},
    {{"x"}, nullptr},
    {{"y"}, nullptr},
    {{"z"}, nullptr},
    {{"ground"}, nullptr},
    {{"fsnorth"}, nullptr},
    {{"heading", "hdg"}, nullptr},
    {{"pitch"}, nullptr},
    {{"bank"}, nullptr},
    {{"size", "range"}, nullptr},
    {{"rwyne"}, nullptr},
    {{"rwyse"}, nullptr},
    {{"rwynw"}, nullptr},
    {{"rwysw"}, nullptr},
    {{"msg1"}, nullptr},
    {{"msg2"}, nullptr},
    {{"id"}, nullptr},
    {{"msg3"}, nullptr},
    {{"freq"}, nullptr},
    {{"save"}, RunSave},
};

}  // namespace

// The table is static, so this span and the pointers from FindDispatchRow stay valid for the whole
// run.
std::span<const DispatchRow> DispatchTable() { return kDispatchTable; }

const DispatchRow* FindDispatchRow(std::string_view keyword) {
  // Rows with fewer names than the widest leave empty slots, which an empty keyword would match.
  if (keyword.empty()) return nullptr;
  for (const DispatchRow& row : kDispatchTable) {
    for (std::string_view k : row.keywords) {
      // The first match settles the search: "save" gives its row, while "lib" reaches a row
      // without an action and gives null, just like an unknown word.
      if (k == keyword) return row.action != nullptr ? &row : nullptr;
    }
  }
  return nullptr;
}

}  // namespace vek
