// The limits of the element store and of the scenery file at their boundaries, in whole runs: a
// class holds 600 elements, a run stores 600 bodies, a created file has at most 65,535 bytes,
// and a record is at least 3 bytes long. Going past a limit stops the run before anything is
// changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunResult;
using testing::SplitLines;
using Bytes = std::vector<uint8_t>;

// input A.SCN, output B.SCN and report take slots 1 to 5; the items follow from slot 6.
RunResult RunOn(MemoryFileSystem& fs, const Bytes& source, std::vector<std::string> items) {
  return testing::RunJob(fs, source, testing::ReportFirst(std::move(items)));
}

std::string LastLine(const RunResult& result) {
  const std::vector<std::string> lines = result.ConsoleLines();
  return lines.empty() ? std::string() : lines.back();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Roads of the smallest length the builder gives them (23 bytes: up to the north coordinate).
Bytes Roads(int count) {
  SceneryBuilder b;
  for (int i = 0; i < count; ++i) b.Road();
  return b.Build();
}

TEST(LimitsTest, ClassOfTheSourceHoldsSixHundredElements) {
  MemoryFileSystem fs;
  const Bytes full = Roads(600);
  const RunResult accepted = RunOn(fs, full, {"save"});
  EXPECT_EQ(accepted.status, 0) << LastLine(accepted);
  EXPECT_THAT(accepted.ConsoleLines(), Contains(" # of road     [4]:  600 "));
  EXPECT_EQ(fs.FileBytes("B.SCN"), full);

  MemoryFileSystem over;
  const Bytes tooMany = Roads(601);
  const RunResult refused = RunOn(over, tooMany, {"save"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(LastLine(refused), "Subscript out of range at Ref: 5 (report)");
  EXPECT_FALSE(over.Exists("B.SCN"));
  EXPECT_EQ(over.FileBytes("A.SCN"), tooMany);
}

// Adding the 600th element works; the 601st stops before its body reaches the temporary file.
TEST(LimitsTest, AdditionsFillAClassToSixHundred) {
  const Bytes road = ElementRecord(kRoadClass, {.length = 30});
  struct Case {
    const char* what;
    std::vector<std::string> add;  // adds one road
    std::string reported;          // the report line of the first addition
    std::string notice;            // at the second addition
  };
  const Case cases[] = {
      {"import",
       {"import", "I.EXP", "4"},
       " Imported: I.EXP as element type 4   # 600 ",
       "Subscript out of range at Ref: 9 (import)"},
      {"library",
       {"type", "4", "lib", "LIB.BGL"},
       " Executed: LIB.BGL as element type 4   # 600 ",
       "Subscript out of range at Ref: 12 (lib)"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("I.EXP", road);
    fs.AddFile("LIB.BGL", LibraryObject(road, {}));
    std::vector<std::string> items = c.add;
    items.insert(items.end(), c.add.begin(), c.add.end());
    items.push_back("save");
    const RunResult result = RunOn(fs, Roads(599), items);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(LastLine(result), c.notice) << c.what;
    EXPECT_THAT(SplitLines(fs.FileText("JOBS.RPT")), Contains(c.reported)) << c.what;
    // Only the first body: 30 bytes at offset 0.
    EXPECT_EQ(fs.FileBytes("vek.xxx"), road) << c.what;
    EXPECT_FALSE(fs.Exists("B.SCN")) << c.what;
  }
}

// 600 lines of colour 7 and a polygon. Recolouring the lines stores 600 bodies; the next store
// is one too many.
TEST(LimitsTest, RunStoresSixHundredBodies) {
  SceneryBuilder b;
  b.Polygon(3, 128, 30);
  for (int i = 0; i < 600; ++i) b.Line(7, {{0, 0}}, {});
  const Bytes source = b.Build();
  const std::vector<std::string> recolour = {"find", "color", "7", "color", "1", "2", "3", "line"};

  MemoryFileSystem fs;
  std::vector<std::string> items = recolour;
  items.push_back("save");
  const RunResult stored = RunOn(fs, source, items);
  ASSERT_EQ(stored.status, 0) << LastLine(stored);
  EXPECT_EQ(Count(fs.FileText("JOBS.RPT"), "changing line #"), 600u);
  // Each line grows by the 29 bytes of its time-of-day colour block.
  const Bytes created = fs.FileBytes("B.SCN");
  EXPECT_EQ(created.size(), source.size() + 600 * 29);
  EXPECT_EQ(ReadUnsignedWord(created, kSizeWordOffset), created.size());

  MemoryFileSystem over;
  items = recolour;
  items.insert(items.end(), {"setrange", "2", "1", "5", "save"});
  const RunResult refused = RunOn(over, source, items);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(LastLine(refused), "Subscript out of range at Ref: 14 (setrange)");
  EXPECT_FALSE(over.Exists("B.SCN"));
  EXPECT_EQ(over.FileBytes("A.SCN"), source);
}

// Two buildings of 32,000 bytes make a source of 50 + 8 + 64,000 + 1 = 64,059 bytes. An import
// of 1,476 bytes makes the created file 65,535 bytes long, with the size word FF FF; one byte
// more cannot be described by the header and stops before the body is stored.
TEST(LimitsTest, CreatedFileOfAtMost65535Bytes) {
  const Bytes source = SceneryBuilder().Building(128, 32000).Building(128, 32000).Build();
  ASSERT_EQ(source.size(), 64059u);
  for (size_t length : {size_t{1476}, size_t{1477}}) {
    MemoryFileSystem fs;
    fs.AddFile("I.EXP", ElementRecord(kRoadClass, {.length = length}));
    const RunResult result = RunOn(fs, source, {"import", "I.EXP", "4", "save"});
    if (length == 1476) {
      ASSERT_EQ(result.status, 0) << LastLine(result);
      const Bytes created = fs.FileBytes("B.SCN");
      EXPECT_EQ(created.size(), 65535u);
      EXPECT_EQ(ReadUnsignedWord(created, kSizeWordOffset), 0xFFFF);
      // The chains after the road's class moved by the import.
      EXPECT_EQ(ReadUnsignedWord(created, ChainOffsetField(kLineClass)), 54 + 1476);
      continue;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(LastLine(result), "Overflow at Ref: 6 (import)");
    EXPECT_TRUE(fs.FileBytes("vek.xxx").empty());
    EXPECT_THAT(fs.FileText("JOBS.RPT"), Not(HasSubstr(" Imported: ")));
    EXPECT_FALSE(fs.Exists("B.SCN"));
  }
}

// The record length field: 3 is the shortest record; 0 and -32768 could never move the walk
// forward and make the file corrupt, with the record's first byte and 1-based position.
TEST(LimitsTest, RecordLengthsAtTheLowerLimit) {
  // Chain 4 begins at 50 + 3 = 53; chain 9 at 58.
  const Bytes shortest = SceneryBuilder().Raw(kRoadClass, {kRecordStart, 3, 0}).Build();
  MemoryFileSystem fs;
  const RunResult accepted = RunOn(fs, shortest, {"save"});
  ASSERT_EQ(accepted.status, 0) << LastLine(accepted);
  EXPECT_THAT(accepted.ConsoleLines(), Contains(" # of road     [4]:  1 "));
  EXPECT_EQ(fs.FileBytes("B.SCN"), shortest);

  struct Case {
    int cls;
    Bytes record;
    std::string message;
  };
  const Case cases[] = {
      {kRoadClass, {kRecordStart, 0, 0, 1, 2}, "Corrupt file; cannot proceed [hcode: 62 / 54 "},
      {kBuildingClass,
       {kRecordStart, 0x00, 0x80, 1, 2},
       "Corrupt file; cannot proceed [hcode: 62 / 59 "},
  };
  for (const Case& c : cases) {
    MemoryFileSystem damaged;
    const Bytes source = SceneryBuilder().Raw(c.cls, c.record).Build();
    const RunResult result = RunOn(damaged, source, {"save"});
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_THAT(result.console, HasSubstr("\a" + c.message + "\r\n\r\nSTOP at Ref: 5 (report)"));
    EXPECT_FALSE(damaged.Exists("B.SCN"));
  }
}

}  // namespace
}  // namespace vek
