#include "instructions/dispatch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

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

// The keywords in order, each as its row and place in the table: the loop looks one up for
// every instruction and comment of a command file.
struct KeywordPlace {
  uint8_t row;
  uint8_t slot;
  constexpr std::string_view keyword() const { return kDispatchTable[row].keywords[slot]; }
};

constexpr size_t CountKeywords() {
  size_t count = 0;
  for (const DispatchRow& row : kDispatchTable) {
    for (size_t slot = 0; slot < row.keywords.size(); ++slot) {
      count += row.keywords[slot].empty() ? 0 : 1;
    }
  }
  return count;
}

constexpr size_t kKeywordCount = CountKeywords();

constexpr auto kKeywordOrder = [] {
  std::array<KeywordPlace, kKeywordCount> order{};
  size_t n = 0;
  for (uint8_t row = 0; row < std::size(kDispatchTable); ++row) {
    for (uint8_t slot = 0; slot < kDispatchTable[row].keywords.size(); ++slot) {
      if (!kDispatchTable[row].keywords[slot].empty()) order[n++] = {row, slot};
    }
  }
  std::sort(order.begin(), order.end(),
            [](KeywordPlace a, KeywordPlace b) { return a.keyword() < b.keyword(); });
  return order;
}();

// For each first byte, where the keywords that begin with it start in that order: a keyword
// is looked for among the few that share its first letter.
constexpr auto kFirstByteStart = [] {
  std::array<uint8_t, 257> start{};
  for (size_t byte = 0; byte <= 256; ++byte) {
    size_t before = 0;
    for (const KeywordPlace& place : kKeywordOrder) {
      before += static_cast<unsigned char>(place.keyword()[0]) < byte ? 1 : 0;
    }
    start[byte] = static_cast<uint8_t>(before);
  }
  return start;
}();
static_assert(kKeywordCount < 256);

}  // namespace

std::span<const DispatchRow> DispatchTable() { return kDispatchTable; }

const DispatchRow* FindDispatchRow(std::string_view keyword) {
  if (keyword.empty()) return nullptr;
  const auto first = static_cast<unsigned char>(keyword[0]);
  for (size_t i = kFirstByteStart[first]; i < kFirstByteStart[first + 1u]; ++i) {
    if (kKeywordOrder[i].keyword() == keyword) return &kDispatchTable[kKeywordOrder[i].row];
  }
  return nullptr;
}

}  // namespace vek
