// The record walk shared by the report and the tools: what it visits, in which order, and the
// one message for each kind of damaged file.
#include "scenery/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/builder.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes one line per event: "E cls number position length window-size" or "T cls count
// terminator".
class Recorder : public ChainVisitor {
 public:
  FileError Element(const WalkedRecord& r) override {
    events.push_back("E " + std::to_string(r.cls) + " " + std::to_string(r.number) + " " +
                     std::to_string(r.position) + " " + std::to_string(r.length) + " " +
                     std::to_string(r.window.size()));
    windows.emplace_back(r.window.begin(), r.window.end());
    return --failAfter == 0 ? FileError::kDiskFull : FileError::kNone;
  }
  void ChainEnd(int cls, int count, uint32_t terminator) override {
    events.push_back("T " + std::to_string(cls) + " " + std::to_string(count) + " " +
                     std::to_string(terminator));
  }
  std::vector<std::string> events;
  std::vector<Bytes> windows;
  int failAfter = 0;  // the element whose visit fails, counted from 1; 0 never
};

// The walk through the file; where the file reads without faults, the walk over its bytes in
// memory, as the report walks the source, visits the same with the same windows.
SceneryDamage Walk(MemoryFileSystem& fs, const Bytes& scenery, Recorder& recorder,
                   bool readsFail = false) {
  fs.AddFile("A.SCN", scenery);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.Open("A.SCN", OpenMode::kRead, &file), FileError::kNone);
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(*file, header)) return damage;
  Recorder inMemory;
  inMemory.failAfter = recorder.failAfter;
  const SceneryDamage damage = WalkChains(*file, header, recorder);
  if (!readsFail) {
    const SceneryDamage same = WalkChains(scenery, header, inMemory);
    EXPECT_EQ(same.kind, damage.kind);
    EXPECT_EQ(DamageMessage(same), DamageMessage(damage));
    EXPECT_EQ(inMemory.events, recorder.events);
    EXPECT_EQ(inMemory.windows, recorder.windows);
  }
  return damage;
}

TEST(WalkTest, VisitsEveryRecordInChainOrderAndEachChainsEnd) {
  // Header 50 bytes; chain 1: the ILS at 50 (24 bytes), terminator at 74; chain 2 from 75: 30
  // and 40 bytes, terminator at 145; chains 3 to 8 are one terminator each, 146 to 151; chain 9:
  // 5 bytes at 152, terminator at 157.
  const Bytes scenery = SceneryBuilder()
                            .Ils("110.30", 16400, 16500, 270)
                            .Polygon(3, 128, 30)
                            .Polygon(7, 128, 40)
                            .Raw(9, {0x3E, 5, 0, 0x11, 0x22})
                            .Build();
  ASSERT_EQ(scenery.size(), 158u);
  MemoryFileSystem fs;
  Recorder recorder;
  EXPECT_FALSE(Walk(fs, scenery, recorder));
  const std::vector<std::string> expected = {
      "E 1 1 50 24 58", "T 1 1 74",       "E 2 1 75 30 28", "E 2 2 105 40 28", "T 2 2 145",
      "T 3 0 146",      "T 4 0 147",      "T 5 0 148",      "T 6 0 149",       "T 7 0 150",
      "T 8 0 151",      "E 9 1 152 5 58", "T 9 1 157",
  };
  EXPECT_EQ(recorder.events, expected);
  // The window holds the record's first bytes and whatever follows it; past the end it is 0.
  const Bytes& last = recorder.windows.back();
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 7), Bytes({0x3E, 5, 0, 0x11, 0x22, 0x79, 0x00}));
  EXPECT_EQ(last.back(), 0);
  EXPECT_EQ(recorder.windows[1][1], 30);
}

TEST(WalkTest, EachDamageHasTheReportsMessage) {
  SceneryBuilder fullClass;
  for (int i = 0; i < 601; ++i) fullClass.Road();
  struct Case {
    const char* what;
    Bytes bytes;
    SceneryDamage::Kind kind;
    std::string message;
    std::string cause;
    size_t visits;  // elements visited before the damage shows
  };
  const Case cases[] = {
      {"49 bytes", SceneryBuilder().Truncate(49).Build(), SceneryDamage::Kind::kBadSource,
       " Bad source file request...", "not a scenery file (49 bytes, too short)", 0},
      {"65,536 bytes", SceneryBuilder().Trailing(Bytes(65536 - 59)).Build(),
       SceneryDamage::Kind::kBadSource, " Bad source file request...",
       "not a scenery file (larger than 65535 bytes)", 0},
      {"chain 1 inside the header's fields", SceneryBuilder().ChainOffset(1, 33).Build(),
       SceneryDamage::Kind::kBadSource, " Bad source file request...",
       "not a scenery file (its first chain starts at 33, inside the header)", 0},
      // Header 50, chain 1's terminator at 50, chain 2's polygon at 51 and its successor at 81.
      {"record start A after an element",
       SceneryBuilder().Polygon(3, 128, 30).Raw(2, {0x41, 5, 0, 0, 0}).Build(),
       SceneryDamage::Kind::kCorrupt, "Corrupt file; cannot proceed [hcode: 65 / 82 ",
       "Corrupt file; cannot proceed [hcode: 65 / 82", 1},
      {"class of 601 elements", fullClass.Build(), SceneryDamage::Kind::kFullClass,
       "Subscript out of range", "more than 600 elements in one class", 600},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    Recorder recorder;
    const SceneryDamage damage = Walk(fs, c.bytes, recorder);
    EXPECT_EQ(damage.kind, c.kind) << c.what;
    EXPECT_EQ(DamageMessage(damage), c.message) << c.what;
    EXPECT_EQ(DamageCause(damage), c.cause) << c.what;
    EXPECT_EQ(recorder.windows.size(), c.visits) << c.what;
  }
}

TEST(WalkTest, AReadErrorOrAVisitorsErrorEndsTheWalkWithIt) {
  const Bytes scenery = SceneryBuilder().Road().Road().Road().Build();
  {
    MemoryFileSystem fs;
    fs.InjectFailure("A.SCN", MemoryFileSystem::Operation::kRead, FileError::kAccessError, 3);
    Recorder recorder;
    const SceneryDamage damage = Walk(fs, scenery, recorder, /*readsFail=*/true);
    EXPECT_EQ(DamageMessage(damage), "Path/File access error");
    EXPECT_EQ(DamageCause(damage), "");
    EXPECT_EQ(recorder.events, std::vector<std::string>({"T 1 0 50"}));
  }
  {
    MemoryFileSystem fs;
    Recorder recorder;
    recorder.failAfter = 2;
    const SceneryDamage damage = Walk(fs, scenery, recorder);
    EXPECT_EQ(damage.kind, SceneryDamage::Kind::kFileError);
    EXPECT_EQ(DamageMessage(damage), "Disk full");
    EXPECT_EQ(recorder.windows.size(), 2u);
  }
}

}  // namespace
}  // namespace vek
