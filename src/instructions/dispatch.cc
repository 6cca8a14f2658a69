#include "instructions/dispatch.h"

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
#include "instructions/select/selection.h"
#include "instructions/settings/settings.h"
#include "scenery/colours.h"
#include "scenery/layout.h"
#include "scenery/store.h"

namespace vek {

namespace {

// The argument items the actions take, with the ranges that work as meant.
constexpr ItemRule Item(ItemKind kind) { return {kind}; }
constexpr ItemRule Integer(int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
  return {ItemKind::kInteger, low, high};
}
// An index that decides whether the action takes the item after it.
constexpr ItemRule Gate(int32_t low, int32_t high) { return {ItemKind::kInteger, low, high, true}; }
constexpr ItemRule kText = Item(ItemKind::kText);
constexpr ItemRule kInteger = Integer();
constexpr ItemRule kReal = Item(ItemKind::kReal);
constexpr ItemRule kFrequency = Item(ItemKind::kFrequency);
// A colour byte, and a runway value written as one byte.
constexpr ItemRule kByte = Integer(0, 255);
constexpr ItemRule kDegrees = Integer(-360, 360);
constexpr ItemRule kRangeWord = {ItemKind::kWideInteger, -32768, 32767};

// Every keyword of the command language, one row per instruction, with the action that carries
// it out. The fuzz grammar is drawn from these rows; the fuzz dictionary, the command reference
// and the manual page name exactly these keywords, and a test holds each row's items and effect
// to what its action does.
constexpr DispatchRow kDispatchTable[] = {
    {{"outdir"}, SetOutputDirectory, {Item(ItemKind::kOutputDirectory)}, Effect::kReportSetting},
    {{"indir"}, SetInputDirectory, {Item(ItemKind::kInputDirectory)}, Effect::kReportSetting},
    {{"libdir"}, SetLibraryDirectory, {Item(ItemKind::kLibraryDirectory)}},
    {{"output"}, SetOutputName, {Item(ItemKind::kOutputName)}},
    {{"input"}, SetInputName, {Item(ItemKind::kInputName)}, Effect::kReportSetting},
    {{"library", "lib"}, LibraryInstruction, {Item(ItemKind::kLibraryName)}, Effect::kAddition},
    {{"report"}, ReportInstruction, {}, Effect::kReport},
    {{"patch"}, PatchInstruction, {kByte, kByte}, Effect::kChange},
    {{"atis"}, AtisInstruction, {}, Effect::kAddition},
    {{"com", "atc"}, ComInstruction, {}, Effect::kAddition},
    {{"center"}, CenterInstruction},
    {{"north"}, NorthInstruction, {kReal}},
    {{"east"}, EastInstruction, {kReal}},
    {{"relative", "rel"}, RelativeInstruction, {kDegrees, kReal}},
    {{"alt"}, AltInstruction, {kReal}},
    {{"type", "class", "object"}, TypeInstruction, {kClassItem}},
    {{"guils", "point"}, FindIlsInstruction, {kFrequency}, Effect::kReading},
    {{"vor"}, VorInstruction, {}, Effect::kAddition},
    {{"diagnose"}, DiagnoseInstruction, {}, Effect::kReportSetting},
    {{"delete"}, DeleteInstruction, {kClassItem, kElementItem}, Effect::kDeletion},
    {{"import"}, ImportInstruction, {Item(ItemKind::kImportName), kClassItem}, Effect::kAddition},
    {{"export"},
     ExportInstruction,
     {Item(ItemKind::kExportName), kClassItem, kElementItem},
     Effect::kReading},
    {{"setrange"}, SetRangeInstruction, {kClassItem, kElementItem, kRangeWord}, Effect::kChange},
    {{"ndb"}, NdbInstruction, {}, Effect::kAddition},
    // The value item only for an index of 1 to 10.
    {{"custom"}, CustomInstruction, {Gate(1, 10), Item(ItemKind::kSingle)}},
    {{"mapcheck"}, MapCheckInstruction, {kByte, kByte}},
    {{"map"}, MapInstruction, {Integer(0, kColourRows - 1), kByte, kByte}},
    {{"find"}, FindInstruction, {Item(ItemKind::kCriterion), kInteger}},
    {{"line"}, LineInstruction, {}, Effect::kLineChange},
    {{"color"}, ColorInstruction, {kByte, kByte, kByte}},
    {{"dots", "dot"}, DotsInstruction, {Integer(1, 128)}},
    {{"taxi"}, TaxiInstruction, {}, Effect::kLineChange},
    {{"river"}, RiverInstruction, {}, Effect::kAreaChange},
    {{"poly"}, PolyInstruction, {}, Effect::kAreaChange},
    {{"scale"}, ScaleInstruction, {kInteger}},
    {{"x"}, XInstruction, {kInteger}},
    {{"y"}, YInstruction, {kInteger}},
    {{"z"}, ZInstruction, {Item(ItemKind::kFeet)}},
    {{"ground"}, GroundInstruction, {kInteger}},
    {{"fsnorth"}, FsNorthInstruction, {kDegrees}},
    {{"heading", "hdg"}, HeadingInstruction, {kDegrees}},
    {{"pitch"}, PitchInstruction, {kDegrees}},
    {{"bank"}, BankInstruction, {kDegrees}},
    {{"size", "range"}, SizeInstruction, {kInteger}},
    {{"rwyne"}, RunwayNEInstruction, {kByte}},
    {{"rwyse"}, RunwaySEInstruction, {kByte}},
    {{"rwynw"}, RunwayNWInstruction, {kByte}},
    {{"rwysw"}, RunwaySWInstruction, {kByte}},
    {{"msg1"}, Message1Instruction, {kText}},
    {{"msg2"}, Message2Instruction, {kText}},
    {{"id"}, IdInstruction, {kText}},
    {{"msg3"}, Message3Instruction, {kText}},
    {{"freq"}, FreqInstruction, {kFrequency}},
    {{"save"}, RunSave, {}, Effect::kSave},
};

constexpr bool EveryRowNamesAKeyword() {
  for (const DispatchRow& row : kDispatchTable) {
    if (row.keywords[0].empty()) return false;
  }
  return true;
}
static_assert(EveryRowNamesAKeyword());

}  // namespace

std::span<const DispatchRow> DispatchTable() { return kDispatchTable; }

const DispatchRow* FindDispatchRow(std::string_view keyword) {
  // Unused keyword slots are empty, and an item of blanks trims to the empty keyword.
  if (keyword.empty()) return nullptr;
  for (const DispatchRow& row : kDispatchTable) {
    for (std::string_view k : row.keywords) {
      if (k == keyword) return &row;
    }
  }
  return nullptr;
}

}  // namespace vek
