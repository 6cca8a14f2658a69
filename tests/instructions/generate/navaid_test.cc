/*
 * Runs jobs with the vor and ndb instructions and compares the 20-byte records they add to a saved
 * scenery. A job works on an in-memory file system: the report comes first, the items follow, a
 * save writes B.SCN, and the navaid records are pulled out of that file. The source's ILS is
 * record 0, so a new beacon is looked for from index 1. The last test skips the job and calls the
 * record builder directly on a run.
 */
#include "instructions/generate/navaid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ClassRecords;

// Centre east 16400, north 16500: integer words 16 and 116. One ILS comes first.
class NavaidTest : public ::testing::Test {
 protected:
  NavaidTest()
      : source_(SceneryBuilder()
                    .Centre(16400.0, 16500.0)
                    .Ils("110.30", 16400.0, 16500.0, 300)
                    .Build()) {}

  testing::RunResult RunItems(const std::vector<std::string>& items) {
    // Start from an empty file system, so that a loop can run job after job without reading the
    // B.SCN or JOBS.RPT of the one before.
    fs_ = MemoryFileSystem();
    return testing::RunJob(fs_, source_, testing::ReportFirst(items, /*thenSave=*/true));
  }
  std::vector<Bytes> Navaids() const { return ClassRecords(fs_.FileBytes("B.SCN"), kNavaidClass); }

  MemoryFileSystem fs_;
  Bytes source_;
};

TEST_F(NavaidTest, VorRecord) {
  ASSERT_EQ(RunItems({"freq", "113.90", "vor"}).status, 0);
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 2u);
  // Words are stored low byte first: length 20, north 116, east 16, range 128 as none was given.
  // Type 29 is followed by 113.90 without its leading 1, as 0x90, 0x13 (144, 19). East and north
  // come again at bytes 14 and 18, in the opposite order.
  EXPECT_EQ(navaids[1],
            (Bytes{62, 20, 0, 116, 0, 16, 0, 128, 0, 29, 144, 19, 0, 0, 16, 0, 0, 0, 116, 0}));
  EXPECT_EQ(fs_.FileBytes("B.SCN").size(), source_.size() + 20);
}

TEST_F(NavaidTest, FrequencyBytes) {
  // The frequency is packed one decimal digit to four bits, low pair first. For a VOR, 113.90
  // gives 0x13 and 0x90; for an NDB, 350 gives 0x03 and 0x50.
  struct Case {
    const char* keyword;
    const char* frequency;  // nullptr: no "freq" in the run
    uint8_t type;
    uint8_t low;
    uint8_t high;
  } cases[] = {
      {"vor", "113.90", 29, 0x90, 0x13}, {"ndb", "350", 5, 0x50, 0x03},
      {"ndb", "1234", 5, 0x23, 0x01},  // the fourth character is ignored
      {"ndb", "X50", 5, 0x50, 0x00},   // a character that is no digit counts as 0
      {"vor", nullptr, 29, 0, 0},        {"ndb", nullptr, 5, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    if (c.frequency != nullptr) items = {"freq", c.frequency};
    items.push_back(c.keyword);
    const std::string label = std::string(c.keyword) + " " + (c.frequency ? c.frequency : "-");
    ASSERT_EQ(RunItems(items).status, 0) << label;
    const std::vector<Bytes> navaids = Navaids();
    ASSERT_EQ(navaids.size(), 2u) << label;
    ASSERT_EQ(navaids[1].size(), 20u) << label;
    EXPECT_EQ(navaids[1][9], c.type) << label;
    EXPECT_EQ(navaids[1][10], c.low) << label;
    EXPECT_EQ(navaids[1][11], c.high) << label;
  }
}

TEST_F(NavaidTest, PositionCutToWholeUnits) {
  // East 16383.5 is cut to 16383, one below the 16384 that gives word 0, so it becomes -1, bytes
  // 255, 255, in both places that hold the east.
  ASSERT_EQ(RunItems({"north", "16500.75", "east", "16383.5", "freq", "350", "ndb"}).status, 0);
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 2u);
  EXPECT_EQ(navaids[1],
            (Bytes{62, 20, 0, 116, 0, 255, 255, 128, 0, 5, 0x50, 3, 0, 0, 255, 255, 0, 0, 116, 0}));
}

TEST_F(NavaidTest, BeaconLeavesTheParametersForTheNextInstruction) {
  ASSERT_EQ(RunItems({"range", "300", "msg1", "HI", "freq", "113.90", "vor", "ndb", "com"}).status,
            0);
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 4u);
  // 300 is 256 + 44, hence low byte 44 and high byte 1. Had vor or ndb reset the parameters, the
  // next record would show 128.
  for (size_t n : {1u, 2u, 3u}) {
    EXPECT_EQ(navaids[n][7], 44) << n;  // 300 stays in force
    EXPECT_EQ(navaids[n][8], 1) << n;
  }
  // The message set before "vor" reaches the COM record.
  ASSERT_EQ(navaids[3].size(), 47u);
  EXPECT_EQ(Bytes(navaids[3].begin() + 41, navaids[3].begin() + 44), (Bytes{'H', 'I', ' '}));
}

TEST_F(NavaidTest, PiecesThatFitNoByteRefuseTheRecord) {
  struct Case {
    const char* keyword;
    const char* frequency;
    const char* error;
  } cases[] = {
      {"vor", "1-3.90", "Error: value over 99 or under 0 [-3 ]"},
      {"vor", "113.-9", "Error: value over 99 or under 0 [-9 ]"},
      {"ndb", "3-5", "Error: value over 99 or under 0 [-5 ]"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunItems({"freq", c.frequency, c.keyword}).status, 0);
    // A refused record does not end the job: the status is 0 and the save writes the source back
    // byte for byte.
    EXPECT_EQ(fs_.FileBytes("B.SCN"), source_) << c.frequency;
    const std::vector<std::string> lines = testing::SplitLines(fs_.FileText("JOBS.RPT"));
    bool seen = false;
    // The error stands on the line above the echo of the instruction that caused it, so the echo
    // is found first. Comparing i + 1 with the size keeps an empty report from wrapping below
    // zero.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i + 1].ends_with(std::string("Instruction:") + c.keyword)) {
        EXPECT_EQ(lines[i], c.error);
        seen = true;
      }
    }
    // Without this check the case would pass even if the echo never appeared.
    EXPECT_TRUE(seen) << c.frequency;
  }
}

TEST(NavaidReportFirstTest, EachKeywordStopsBeforeTheReport) {
  for (const char* keyword : {"vor", "ndb"}) {
    MemoryFileSystem fs;
    const testing::RunResult result = testing::RunCommandFile(fs, testing::CommandFile({keyword}));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.console.find(
                  "\aREPORT command must preceed any requests for changes or additions\r\n"),
              std::string::npos)
        << keyword;
  }
}

// The range that a beacon replaces by 128 stays 128 until the next reset.
TEST(NavaidRangeTest, UnsetRangeBecomes128AndStays) {
  testing::InProcessRun p(SceneryBuilder().Build());
  vek::Run& run = *p.run;
  ASSERT_EQ(run.parameters.range, -1);
  BuildNavaidElement(run, kVorType);
  // The builder stores the default in the parameters themselves, not just in the record.
  EXPECT_EQ(run.parameters.range, 128);
  EXPECT_EQ(run.store.Count(kNavaidClass), 1);
  BuildNavaidElement(run, kNdbType);
  EXPECT_EQ(run.parameters.range, 128);
  EXPECT_EQ(run.store.Count(kNavaidClass), 2);
}

}  // namespace
}  // namespace vek
