// Every row of the dispatch table held to what its action does: the action takes as many argument
// items as the row gives, and does what the row's effect says, before the report and after it.
#include "instructions/dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::ClassRecords;
using testing::RunResult;

// Items with which each instruction does its work on the small scenery, by the row's first
// keyword. A new row needs its items here.
const std::map<std::string_view, std::vector<std::string>> kSampleItems = {
    {"outdir", {"."}},
    {"indir", {"."}},
    {"libdir", {"."}},
    {"output", {"B.SCN"}},
    {"input", {"A.SCN"}},
    {"library", {"LIB.BGL"}},
    {"report", {}},
    {"patch", {"3", "9"}},
    {"atis", {}},
    {"com", {}},
    {"center", {}},
    {"north", {"16500"}},
    {"east", {"16400"}},
    {"relative", {"90", "1"}},
    {"alt", {"10"}},
    {"type", {"9"}},
    {"guils", {"109.50"}},
    {"vor", {}},
    {"diagnose", {}},
    {"delete", {"2", "1"}},
    {"import", {"I.EXP", "2"}},
    {"export", {"E.EXP", "2", "1"}},
    {"setrange", {"2", "1", "500"}},
    {"ndb", {}},
    {"custom", {"1", "0.5"}},
    {"mapcheck", {"10", "0"}},
    {"map", {"7", "4", "8"}},
    {"find", {"color", "7"}},
    {"line", {}},
    {"color", {"12", "4", "8"}},
    {"dots", {"8"}},
    {"taxi", {}},
    {"river", {}},
    {"poly", {}},
    {"scale", {"2"}},
    {"x", {"5"}},
    {"y", {"5"}},
    {"z", {"10"}},
    {"ground", {"0"}},
    {"fsnorth", {"10"}},
    {"heading", {"90"}},
    {"pitch", {"10"}},
    {"bank", {"10"}},
    {"size", {"200"}},
    {"rwyne", {"9"}},
    {"rwyse", {"9"}},
    {"rwynw", {"9"}},
    {"rwysw", {"9"}},
    {"msg1", {"Hello"}},
    {"msg2", {"Hello"}},
    {"id", {"ID"}},
    {"msg3", {"Hello"}},
    {"freq", {"118.10"}},
    {"save", {}},
};

// The selection and colours the line and area changes work with, and a frequency for the radio
// records: parameters only, so that they change nothing themselves.
const std::vector<std::string> kParameters = {"find", "color", "7",    "color", "12",
                                              "4",    "8",     "freq", "118.10"};

size_t RuleCount(const DispatchRow& row) {
  size_t n = 0;
  while (n < row.items.size() && row.items[n].kind != ItemKind::kNone) ++n;
  return n;
}

std::vector<size_t> ClassCounts(const std::vector<uint8_t>& scenery) {
  std::vector<size_t> counts;
  for (int cls = 1; cls <= kClassCount; ++cls) counts.push_back(ClassRecords(scenery, cls).size());
  return counts;
}

size_t Total(const std::vector<size_t>& counts) {
  size_t total = 0;
  for (size_t n : counts) total += n;
  return total;
}

// The reference number the last echo of the instruction shows, 0 when it is not echoed.
int EchoedReference(const RunResult& r, std::string_view keyword) {
  int reference = 0;
  for (const std::string& line : r.ConsoleLines()) {
    if (line.starts_with(" Ref:") && line.ends_with("Instruction:" + std::string(keyword))) {
      reference = std::stoi(line.substr(5));
    }
  }
  return reference;
}

class DispatchRowTest : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& items) {
    fs = MemoryFileSystem();
    fs.AddFile("LIB.BGL", LibraryObject(ElementRecord(kBuildingClass, {.length = 40}),
                                        {{'N', 2 + 27}, {'E', 2 + 19}}));
    fs.AddFile("I.EXP", ElementRecord(kPolygonClass, {.colour = 7, .length = 40}));
    ScriptedConsole console;
    console.answers = {"y"};
    return testing::RunJob(fs, SmallScenery(), items, &console);
  }

  MemoryFileSystem fs;
};

TEST_F(DispatchRowTest, EveryRowHasSampleItemsAsManyAsItTakes) {
  for (const DispatchRow& row : DispatchTable()) {
    const auto sample = kSampleItems.find(row.keywords[0]);
    ASSERT_NE(sample, kSampleItems.end()) << row.keywords[0] << " has no sample items here";
    EXPECT_EQ(sample->second.size(), RuleCount(row)) << row.keywords[0];
  }
}

// After the report, with the slots input, A.SCN, output, B.SCN, report and the parameters.
TEST_F(DispatchRowTest, AfterTheReportEachRowDoesWhatItsEffectSays) {
  const std::vector<size_t> source = ClassCounts(SmallScenery());
  for (const DispatchRow& row : DispatchTable()) {
    const std::string keyword(row.keywords[0]);
    const std::vector<std::string>& items = kSampleItems.at(row.keywords[0]);
    std::vector<std::string> job = {"report"};
    job.insert(job.end(), kParameters.begin(), kParameters.end());
    const int slot = static_cast<int>(4 + job.size() + 1);
    job.push_back(keyword);
    job.insert(job.end(), items.begin(), items.end());

    // Only "save" writes the created file.
    RunResult r = Run(job);
    EXPECT_EQ(r.status, 0) << keyword << "\n" << r.console;
    EXPECT_EQ(EchoedReference(r, keyword), slot + static_cast<int>(items.size())) << keyword;
    EXPECT_EQ(fs.Exists("B.SCN"), row.effect == Effect::kSave) << keyword;

    if (row.effect != Effect::kSave) job.push_back("save");
    r = Run(job);
    ASSERT_EQ(r.status, 0) << keyword << "\n" << r.console;
    const std::vector<uint8_t> created = fs.FileBytes("B.SCN");
    const std::vector<size_t> counts = ClassCounts(created);
    switch (row.effect) {
      case Effect::kSetting:
      case Effect::kReportSetting:
      case Effect::kReport:  // a second report is skipped
      case Effect::kSave:
        EXPECT_EQ(created, SmallScenery()) << keyword;
        break;
      case Effect::kChange:  // "patch" adds the copies of what it recolours
      case Effect::kLineChange:
      case Effect::kAreaChange:
        EXPECT_NE(created, SmallScenery()) << keyword;
        break;
      case Effect::kAddition:
        EXPECT_EQ(Total(counts), Total(source) + 1) << keyword;
        break;
      case Effect::kDeletion:
        EXPECT_EQ(Total(counts) + 1, Total(source)) << keyword;
        break;
      case Effect::kReading:  // a search may mark what it finds, but adds and removes nothing
        EXPECT_EQ(counts, source) << keyword;
        break;
    }
  }
}

// Before the report a row that works on the scenery stops the run at its instruction; the line
// and area changes do so when "find" names an element by its number.
TEST_F(DispatchRowTest, BeforeTheReportOnlyRowsOfSettingsAndTheReportLetTheRunGoOn) {
  for (const DispatchRow& row : DispatchTable()) {
    const std::string keyword(row.keywords[0]);
    std::vector<std::string> job = {"find", "number", "1", keyword};
    const std::vector<std::string>& items = kSampleItems.at(row.keywords[0]);
    job.insert(job.end(), items.begin(), items.end());
    const RunResult r = Run(job);
    const bool goesOn = row.effect == Effect::kSetting || row.effect == Effect::kReportSetting ||
                        row.effect == Effect::kReport;
    EXPECT_EQ(r.status, goesOn ? 0 : 1) << keyword << "\n" << r.console;
    if (!goesOn) {
      EXPECT_NE(r.console.find("at Ref: 8 (" + keyword + ")"), std::string::npos) << keyword << "\n"
                                                                                  << r.console;
    }
  }
}

}  // namespace
}  // namespace vek
