/*
 * Finds the function for a keyword in a constant table. The instruction loop passes each trimmed,
 * lower-cased item to FindDispatchRow and calls the action of the row it gets back; a null result
 * makes the item a comment. A compile-time check guards the table's shape, and DispatchTable lends
 * the same rows out for reading.
 */
#include "driver/dispatch.h"

#include "instructions/edit/area.h"
#include "instructions/edit/line.h"
#include "instructions/edit/transfer.h"
#include "instructions/generate/ils.h"
#include "instructions/generate/library.h"
#include "instructions/generate/navaid.h"
#include "instructions/generate/parameter_instructions.h"
#include "instructions/generate/radio.h"
#include "instructions/report/report.h"
#include "instructions/report/save.h"
#include "run/settings.h"

namespace vek {

namespace {

// Every keyword of the command language, one row per instruction, with the action that carries
// it out. The fuzz grammar and dictionary, the command reference and the manual page name
// exactly these keywords.
constexpr DispatchRow kDispatchTable[] = {
    {{"outdir"}, SetOutputDirectory},
    {{"indir"}, SetInputDirectory},
    {{"libdir"}, SetLibraryDirectory},
    {{"output"}, SetOutputName},
    {{"input"}, SetInputName},
    {{"library", "lib"}, LibraryInstruction},
    {{"report"}, ReportInstruction},
    {{"patch"}, PatchInstruction},
    {{"atis"}, AtisInstruction},
    {{"com", "atc"}, ComInstruction},
    {{"center"}, CenterInstruction},
    {{"north"}, NorthInstruction},
    {{"east"}, EastInstruction},
    {{"relative", "rel"}, RelativeInstruction},
    {{"alt"}, AltInstruction},
    {{"type", "class", "object"}, TypeInstruction},
    {{"guils", "point"}, FindIlsInstruction},
    {{"vor"}, VorInstruction},
    {{"diagnose"}, DiagnoseInstruction},
    {{"delete"}, DeleteInstruction},
    {{"import"}, ImportInstruction},
    {{"export"}, ExportInstruction},
    {{"setrange"}, SetRangeInstruction},
    {{"ndb"}, NdbInstruction},
    {{"custom"}, CustomInstruction},
    {{"mapcheck"}, MapCheckInstruction},
    {{"map"}, MapInstruction},
    {{"find"}, FindInstruction},
    {{"line"}, LineInstruction},
    {{"color"}, ColorInstruction},
    {{"dots", "dot"}, DotsInstruction},
    {{"taxi"}, TaxiInstruction},
    {{"river"}, RiverInstruction},
    {{"poly"}, PolyInstruction},
    {{"scale"}, ScaleInstruction},
    {{"x"}, XInstruction},
    {{"y"}, YInstruction},
    {{"z"}, ZInstruction},
    {{"ground"}, GroundInstruction},
    {{"fsnorth"}, FsNorthInstruction},
    {{"heading", "hdg"}, HeadingInstruction},
    {{"pitch"}, PitchInstruction},
    {{"bank"}, BankInstruction},
    {{"size", "range"}, SizeInstruction},
    {{"rwyne"}, RunwayNEInstruction},
    {{"rwyse"}, RunwaySEInstruction},
    {{"rwynw"}, RunwayNWInstruction},
    {{"rwysw"}, RunwaySWInstruction},
    {{"msg1"}, Message1Instruction},
    {{"msg2"}, Message2Instruction},
    {{"id"}, IdInstruction},
    {{"msg3"}, Message3Instruction},
    {{"freq"}, FreqInstruction},
    {{"save"}, RunSave},
};

// Looks at the first slot only: {"outdir"} fills one of three and leaves two empty views, which is
// the normal form of a row without aliases.
constexpr bool EveryRowNamesAKeyword() {
  for (const DispatchRow& row : kDispatchTable) {
    if (row.keywords[0].empty()) return false;
  }
  return true;
}
// Evaluated by the compiler, so a row without a keyword stops the build.
static_assert(EveryRowNamesAKeyword());

}  // namespace

// The span views a static array and stays valid for the whole program. Whoever walks the keywords
// meets the empty slots too.
std::span<const DispatchRow> DispatchTable() { return kDispatchTable; }

// Compares whole keywords, so "map" never finds "mapcheck" and the order of those rows does not
// matter. Were a keyword in two rows, the upper one would win.
const DispatchRow* FindDispatchRow(std::string_view keyword) {
  // Unused keyword slots are empty, and an item of blanks trims to the empty keyword.
  if (keyword.empty()) return nullptr;
  // By reference, because the address of the row is returned; a copy would be gone by then.
  for (const DispatchRow& row : kDispatchTable) {
    for (std::string_view k : row.keywords) {
      if (k == keyword) return &row;
    }
  }
  return nullptr;
}

}  // namespace vek
