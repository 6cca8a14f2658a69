/*
 * Checks what a search for an ILS frequency does to the stored navaids, the position, the heading
 * and the report. Some tests run a whole job through RunItems and read B.SCN and JOBS.RPT back;
 * others call FindIls on an in-process run and inspect its parameters and store. NavaidScenery
 * mixes matches with near misses, while OneIls isolates the arithmetic on a single record. The
 * position is held both as encoded bytes and as numbers, and the search changes the bytes alone,
 * which several expectations depend on.
 */
#include "instructions/generate/ils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instructions/report/report.h"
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

// An ILS-like record of 110.30 that is not 24 bytes long.
Bytes IlsOfLength(uint8_t length) {
  Bytes record(length, 0);
  record[0] = kRecordStart;
  record[1] = length;
  // A nonzero range makes a wrong match visible: a search that accepted this record would clear
  // bytes 7 and 8, and the comparison with the source would fail.
  record[7] = 128;
  record[9] = kIlsType;
  // The frequency is held as two digit pairs, decimals first and without the leading 1, so 110.30
  // becomes 0x30, 0x10.
  record[10] = 0x30;
  record[11] = 0x10;
  return record;
}

// Navaids: 4 and 9 are ILS of 110.30; 2 is another ILS; 5 and 6 carry 110.30 and the type byte
// but the wrong length.
Bytes NavaidScenery() {
  // The order of the navaid calls fixes the element numbers the tests use. The polygon belongs to
  // another class and takes no navaid number, so the last ILS is element 9.
  return SceneryBuilder()
      .Centre(16400.0, 16500.0)
      .Vor("113.90", 16400.0, 16500.0)
      .Ils("110.50", 16410.0, 16510.0, 300)
      .Ndb("350", 16400.0, 16500.0)
      .Ils("110.30", 16420.5, 16520.25, 810)
      .Raw(kNavaidClass, IlsOfLength(26))
      .Raw(kNavaidClass, IlsOfLength(20))
      .Vor("114.10", 16400.0, 16500.0)
      .Ndb("222", 16400.0, 16500.0)
      .Ils("110.30", 16450.0, 16550.75, 300)
      .Polygon(3)
      .Build();
}

testing::RunResult RunItems(MemoryFileSystem& fs, const Bytes& source,
                            const std::vector<std::string>& items) {
  return testing::RunJob(fs, source, testing::ReportFirst(items, /*thenSave=*/true));
}

TEST(IlsSearchTest, EveryMatchGetsRangeZeroAndTheLastGivesThePosition) {
  MemoryFileSystem fs;
  const Bytes source = NavaidScenery();
  ASSERT_EQ(RunItems(fs, source, {"freq", "113.90", "guils", "110.30", "vor"}).status, 0);
  const std::vector<Bytes> before = ClassRecords(source, kNavaidClass);
  const std::vector<Bytes> after = ClassRecords(fs.FileBytes("B.SCN"), kNavaidClass);
  ASSERT_EQ(before.size(), 9u);
  ASSERT_EQ(after.size(), 10u);
  for (size_t i = 0; i < before.size(); ++i) {
    Bytes expected = before[i];
    if (i == 3 || i == 8) expected[7] = expected[8] = 0;  // elements 4 and 9
    EXPECT_EQ(after[i], expected) << "element " << i + 1;
  }
  // The VOR stands at element 9: north 16550.75 and east 16450, integer words 166 and 66.
  EXPECT_EQ(after[9],
            (Bytes{62, 20, 0, 166, 0, 66, 0, 128, 0, 29, 0x90, 0x13, 0, 0, 66, 0, 0, 0, 166, 0}));
  const std::vector<std::string> report = testing::SplitLines(fs.FileText("JOBS.RPT"));
  size_t found = 0;
  for (size_t i = 0; i + 1 < report.size(); ++i) {
    // The search writes its line before the instruction is logged, so the result stands just above
    // it. Counting the instructions keeps the loop from passing when the report holds none.
    if (report[i + 1].ends_with("Instruction:guils")) {
      EXPECT_EQ(report[i], " ILS found");
      ++found;
    }
  }
  EXPECT_EQ(found, 1u);
}

TEST(IlsSearchTest, GuilsThenLibraryPlacesAtTheIls) {
  MemoryFileSystem fs;
  const Bytes record = ElementRecord(kGateClass, {.length = 30});
  // Patch offsets count from the start of the library file, whose first two bytes hold the patch
  // table offset; hence 2 is added to each record offset.
  fs.AddFile("OBJ.SCN", LibraryObject(record, {{'N', 2 + 10}, {'E', 2 + 14}, {'h', 2 + 18}}));
  ASSERT_EQ(RunItems(fs, NavaidScenery(), {"guils", "110.30", "library", "OBJ.SCN"}).status, 0);
  const std::vector<Bytes> gates = ClassRecords(fs.FileBytes("B.SCN"), kGateClass);
  ASSERT_EQ(gates.size(), 1u);
  Bytes expected = record;
  // North 16550.75 and east 16450 as coordinates; course 300 gives heading 100: 0, 71.
  const Bytes fields = {0x00, 0xC0, 0xA6, 0x00, 0x00, 0x00, 0x42, 0x00, 0, 71};
  // The three patches are adjacent, four, four and two bytes long, so one copy covers record bytes
  // 10 to 19. The heading byte is 100 * 256 / 360 = 71.1, cut to 71.
  std::copy(fields.begin(), fields.end(), expected.begin() + 10);
  EXPECT_EQ(gates[0], expected);
}

TEST(IlsSearchTest, RelativeAfterTheSearchMovesFromTheEarlierPosition) {
  MemoryFileSystem fs;
  ASSERT_EQ(RunItems(fs, NavaidScenery(),
                     {"north", "16500", "east", "16400", "guils", "110.30", "vor", "relative", "0",
                      "100", "vor"})
                .status,
            0);
  const std::vector<Bytes> navaids = ClassRecords(fs.FileBytes("B.SCN"), kNavaidClass);
  ASSERT_EQ(navaids.size(), 11u);
  EXPECT_EQ(Bytes(navaids[9].begin() + 3, navaids[9].begin() + 7), (Bytes{166, 0, 66, 0}));
  // The move starts from the numeric position 16500, 16400, which the search left alone: north
  // 16600 - 16384 = 216 and east 16400 - 16384 = 16. Starting from the ILS would give north word
  // 266 and east word 66 instead.
  EXPECT_EQ(Bytes(navaids[10].begin() + 3, navaids[10].begin() + 7), (Bytes{216, 0, 16, 0}));
}

TEST(IlsSearchTest, FrequencyWithOneDecimalFindsNothing) {
  MemoryFileSystem fs;
  const Bytes source = NavaidScenery();
  ASSERT_EQ(RunItems(fs, source, {"guils", "110.3", "vor"}).status, 0);
  const std::vector<Bytes> before = ClassRecords(source, kNavaidClass);
  std::vector<Bytes> after = ClassRecords(fs.FileBytes("B.SCN"), kNavaidClass);
  ASSERT_EQ(after.size(), 10u);
  // The VOR stands at the centre: nothing moved the position.
  EXPECT_EQ(Bytes(after[9].begin() + 3, after[9].begin() + 7), (Bytes{116, 0, 16, 0}));
  after.pop_back();
  EXPECT_EQ(after, before);
  const std::vector<std::string> report = testing::SplitLines(fs.FileText("JOBS.RPT"));
  EXPECT_NE(std::find(report.begin(), report.end(), " ILS not found"), report.end());
}

TEST(IlsSearchTest, BeforeTheReportTheLineHasNoFile) {
  MemoryFileSystem fs;
  const testing::RunResult result =
      testing::RunCommandFile(fs, testing::CommandFile({"guils", "110.30"}));
  // No report command comes first, so the search has no open report file to write its result line
  // to, and the job stops with status 1.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.console.find("Bad file name or number at Ref: 1 (guils)"), std::string::npos)
      << result.console;
}

// The search lines of the report file, which this closes.
std::vector<std::string> SearchLines(testing::InProcessRun& r) {
  std::vector<std::string> lines;
  for (const std::string& line : r.ReportLines()) {
    if (line.find("ILS") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

Bytes OneIls(std::string_view frequency, int16_t course) {
  return SceneryBuilder().Centre(16400.0, 16500.0).Ils(frequency, 16401.0, 16402.0, course).Build();
}

// The course word counts thirds of a degree: c is the word divided by 3 and rounded. The heading
// is (c - fsNorth + 720) MOD 360, and its high byte is heading * 256 / 360 cut down: 260 gives
// 184.9 and so 184, while 350 gives 248.9 and so 248.
TEST(IlsHeadingTest, CourseAndNorthCorrectionGiveTheHeading) {
  struct Case {
    int16_t course;
    int16_t fsNorth;
    WordBytes heading;
  } cases[] = {
      {810, 0, {0, 192}},   // c 270
      {810, 10, {0, 184}},  // heading 260
      {4, 0, {0, 0}},       // c 1
      {5, 0, {0, 1}},       // c 2, rounded to the nearest
      {-30, 0, {0, 248}},   // c -10, heading 350
      {1077, 0, {0, 255}},  // c 359
  };
  for (const Case& c : cases) {
    testing::InProcessRun r(OneIls("110.30", c.course));
    r.run->parameters.fsNorth = c.fsNorth;
    FindIls(*r.run, "110.30");
    EXPECT_EQ(r.run->parameters.headingBytes, c.heading) << c.course << " " << c.fsNorth;
  }
}

// A course equal to the north correction gives heading 0, which replaces the one in force for
// the next library object.
TEST(IlsHeadingTest, CourseEqualToTheNorthCorrectionGivesHeadingZero) {
  MemoryFileSystem fs;
  const Bytes gate = ElementRecord(kGateClass, {.length = 40});
  fs.AddFile("OBJ.SCN", LibraryObject(gate, {{'h', 31}}));
  // Course word 810 is 270 degrees; the patch at 31 is the record's bytes 29 and 30.
  ASSERT_EQ(RunItems(fs, OneIls("110.30", 810),
                     {"heading", "90", "fsnorth", "270", "guils", "110.30", "lib", "OBJ.SCN"})
                .status,
            0);
  const std::vector<Bytes> gates = ClassRecords(fs.FileBytes("B.SCN"), kGateClass);
  ASSERT_EQ(gates.size(), 1u);
  Bytes expected = gate;
  expected[29] = expected[30] = 0;
  EXPECT_EQ(gates[0], expected);
}

// The remainder keeps its sign, so -280 is not wrapped round to 80. A negative result leaves the
// old heading bytes standing, but the match still counts for everything else.
TEST(IlsHeadingTest, NegativeHeadingKeepsTheHeadingButTakesPositionAndRange) {
  testing::InProcessRun r(OneIls("110.30", 0));
  ParameterState& p = r.run->parameters;
  p.headingBytes = {0, 64};
  p.fsNorth = 1000;  // (0 - 1000 + 720) MOD 360 is -280
  FindIls(*r.run, "110.30");
  const WordBytes kept = {0, 64};
  EXPECT_EQ(p.headingBytes, kept);
  EXPECT_EQ(p.eastBytes, EncodeCoordinate(16401.0));
  EXPECT_EQ(p.northBytes, EncodeCoordinate(16402.0));
  EXPECT_EQ(ReadSignedWord(r.run->store.GetElement(kNavaidClass, 1), kRangeOffset), 0);
}

TEST(IlsStoreTest, SearchingTwiceStoresTwiceAndTheNumericPositionStays) {
  testing::InProcessRun r(OneIls("110.30", 300));
  FindIls(*r.run, "110.30");
  FindIls(*r.run, "110.30");
  // The second search stores a new row although the range is already 0; a match is written back
  // without comparing it with what is there.
  EXPECT_EQ(r.run->store.rowsInUse(), 2);
  EXPECT_EQ(r.run->parameters.eastValue, 16400.0);
  EXPECT_EQ(r.run->parameters.northValue, 16500.0);
  EXPECT_EQ(SearchLines(r), (std::vector<std::string>{" ILS found", " ILS found"}));
}

// Each stored frequency is the one the searched text would hit if its negative piece were read as
// 00, once after the point and once before it. The first case has equal frequencies but no record
// body left.
TEST(IlsStoreTest, NoMatchChangesNothing) {
  struct Case {
    const char* stored;
    const char* searched;
    bool deleted;
  } cases[] = {
      {"110.30", "110.30", true},   // an empty body is no ILS
      {"110.00", "110.-5", false},  // a negative piece has no digit pair, not even 00
      {"100.30", "1-1.30", false},
  };
  for (const Case& c : cases) {
    testing::InProcessRun r(OneIls(c.stored, 300));
    if (c.deleted) r.run->store.StoreElement(kNavaidClass, 1, {}, -24);
    // Counted after the deletion, which goes through the store itself, so that a difference can
    // come from the search alone.
    const int rows = r.run->store.rowsInUse();
    const std::optional<CoordinateBytes> centre = r.run->parameters.northBytes;
    FindIls(*r.run, c.searched);
    EXPECT_EQ(r.run->store.rowsInUse(), rows) << c.searched;
    EXPECT_EQ(r.run->parameters.northBytes, centre) << c.searched;
    EXPECT_EQ(SearchLines(r), (std::vector<std::string>{" ILS not found"})) << c.searched;
  }
}

}  // namespace
}  // namespace vek
