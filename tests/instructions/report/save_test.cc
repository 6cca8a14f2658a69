#include "instructions/report/save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

constexpr char kPrompt[] = " You are about to delete some elements.  Proceed? (Y/N)";
constexpr char kAborted[] = " SAVE aborted by user";

// A scenery with elements in most classes and a longer header. Leaving elements out gives what
// save must write after deleting them.
struct Elements {
  bool vor = true;        // navaid 1, 20 bytes
  bool river2 = true;     // 30 bytes
  bool road = true;       // 30 bytes, the only road
  bool building1 = true;  // 40 bytes
};

SceneryBuilder Scenery(const Elements& keep) {
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).HeaderLength(60).HeaderBytes(2, {1, 2, 3, 4, 5, 6});
  if (keep.vor) b.Vor("113.90", 16400.0, 16500.0);
  b.Ils("110.30", 16401.5, 16502.0, 810).Vor("118.10", 16400.0, 16500.0).Altered();
  b.Polygon(3, 128, 28).River(4, 128, 28);
  if (keep.river2) b.River(5, 128, 30);
  b.River(6, 128, 35);
  if (keep.road) b.Road(128, 30);
  b.Line(7, {{0, 0}, {100, 0}}, {kDottedNext});
  b.Mountain(128, 60);
  if (keep.building1) b.Building(128, 40);
  b.Building(128, 45);
  return b;
}

TEST(SaveTest, WithoutChangesReproducesHeaderAndChains) {
  MemoryFileSystem fs;
  const Bytes whole = Scenery({}).Build();
  const Bytes source = Scenery({}).Trailing({0x55, 0x66, 0x77}).Build();
  const RunResult result = testing::RunJob(fs, source, {"report", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  // Filler of the header copied, bytes after chain 9 not carried.
  EXPECT_EQ(fs.FileBytes("B.SCN"), whole);
  EXPECT_THAT(result.console, Not(HasSubstr(kPrompt)));
  const auto lines = result.ConsoleLines();
  const auto save = std::find(lines.begin(), lines.end(), " Ref: 6       Instruction:save");
  ASSERT_NE(save, lines.begin());
  EXPECT_EQ(*(save - 1), " Attempting to open B.SCN (output file)");
  EXPECT_EQ(fs.FileBytes("A.SCN"), source);
}

TEST(SaveTest, DeletedElementsLeaveNoTraceAndTheHeaderFollows) {
  MemoryFileSystem fs;
  const Bytes source = Scenery({}).Build();
  ScriptedConsole console;
  console.answers = {"y"};
  const RunResult result = testing::RunJob(
      fs, source, {"report", "delete", "1", "1", "delete", "4", "1", "delete", "9", "1", "save"},
      &console);
  ASSERT_EQ(result.status, 0) << result.console;
  const Bytes created = fs.FileBytes("B.SCN");
  EXPECT_EQ(created, Scenery({.vor = false, .road = false, .building1 = false}).Build());
  ASSERT_EQ(created.size(), source.size() - 90);
  // A class whose elements are all deleted is its terminator alone.
  const uint16_t roads = ReadUnsignedWord(created, ChainOffsetField(kRoadClass));
  EXPECT_EQ(created[roads], kTerminator);
  EXPECT_EQ(ReadUnsignedWord(created, ChainOffsetField(kLineClass)), roads + 1);
  // Chain offsets move by the lengths deleted in the classes before them.
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const int moved = cls == 1 ? 0 : cls <= 4 ? 20 : 50;
    EXPECT_EQ(ReadUnsignedWord(created, ChainOffsetField(cls)),
              ReadUnsignedWord(source, ChainOffsetField(cls)) - moved)
        << cls;
  }
  EXPECT_EQ(ReadUnsignedWord(created, kSizeWordOffset), source.size() - 90);
  EXPECT_THAT(result.console, HasSubstr(std::string("\a\r\n\r\n") + kPrompt +
                                        "\r\n Attempting to open B.SCN (output file)\r\n"));
  EXPECT_EQ(fs.FileBytes("A.SCN"), source);
}

TEST(SaveTest, DeletionsAskForConfirmation) {
  struct Case {
    std::optional<std::string> answer;  // none: the end of input
    bool proceeds;
  };
  const Case cases[] = {{"y", true}, {"Y", true},  {" y  ", true},       {"yes", false},
                        {"", false}, {"n", false}, {std::nullopt, false}};
  for (const Case& c : cases) {
    const std::string what = c.answer ? "answer [" + *c.answer + "]" : "end of input";
    MemoryFileSystem fs;
    ScriptedConsole console;
    if (c.answer) console.answers = {*c.answer};
    const Bytes source = Scenery({}).Build();
    const RunResult result =
        testing::RunJob(fs, source, {"report", "delete", "3", "2", "save"}, &console);
    // A save that did not happen leaves the run done in part.
    EXPECT_EQ(result.status, c.proceeds ? 0 : 3) << what;
    EXPECT_THAT(result.console, HasSubstr(std::string("\a\r\n\r\n") + kPrompt + "\r\n")) << what;
    const auto report = SplitLines(fs.FileText("JOBS.RPT"));
    if (c.proceeds) {
      EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery({.river2 = false}).Build()) << what;
      EXPECT_THAT(report, Not(Contains(kAborted))) << what;
    } else {
      EXPECT_FALSE(fs.Exists("B.SCN")) << what;
      EXPECT_THAT(result.console, HasSubstr(std::string(kPrompt) + "\r\n" + kAborted + "\r\n"))
          << what;
      const auto at = std::find(report.begin(), report.end(), kAborted);
      ASSERT_NE(at, report.end()) << what;
      ASSERT_NE(at + 1, report.end()) << what;
      EXPECT_EQ(*(at + 1), " Ref: 9       Instruction:save") << what;
    }
  }
}

TEST(SaveTest, SecondSaveRewritesTheFileAndAsksAgain) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  console.answers = {"n", "y"};
  const Bytes source = Scenery({}).Build();
  const RunResult result =
      testing::RunJob(fs, source, {"report", "save", "delete", "3", "2", "save", "save"}, &console);
  // The declined save leaves the run done in part, though a later one wrote the file.
  ASSERT_EQ(result.status, 3) << result.console;
  // The first save wrote the whole scenery; the aborted one left it; the last holds the
  // deletion and nothing of the longer file before it.
  EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery({.river2 = false}).Build());
  const std::string text = result.console;
  size_t prompts = 0;
  for (size_t at = text.find(kPrompt); at != std::string::npos; at = text.find(kPrompt, at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 2u);
}

TEST(SaveTest, FailedWriteRemovesTheCreatedFile) {
  struct Case {
    const char* what;
    void (*inject)(MemoryFileSystem&);
    const char* notice;
    std::vector<std::string> items = {"report", "save"};
  };
  const Case cases[] = {
      {"full device", [](MemoryFileSystem& fs) { fs.LimitSize("B.SCN", 100); },
       "Disk full at Ref: 6 (save)"},
      {"write refused",
       [](MemoryFileSystem& fs) {
         fs.InjectFailure("B.SCN", MemoryFileSystem::Operation::kWrite, FileError::kAccessError);
       },
       "Path/File access error at Ref: 6 (save)"},
      {"failure at close",
       [](MemoryFileSystem& fs) {
         fs.InjectFailure("B.SCN", MemoryFileSystem::Operation::kClose, FileError::kDiskFull);
       },
       "Disk full at Ref: 6 (save)"},
      // The first save's whole file must not pass for the second's.
      {"second save at a full device",
       [](MemoryFileSystem& fs) {
         fs.InjectFailure("B.SCN", MemoryFileSystem::Operation::kWrite, FileError::kDiskFull, 2);
       },
       "Disk full at Ref: 7 (save)",
       {"report", "save", "save"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    c.inject(fs);
    const Bytes source = Scenery({}).Build();
    const RunResult result = testing::RunJob(fs, source, c.items);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_THAT(result.ConsoleLines(), Contains(c.notice)) << c.what;
    EXPECT_FALSE(fs.Exists("B.SCN")) << c.what;
    EXPECT_EQ(fs.FileBytes("A.SCN"), source) << c.what;
  }
}

// The created file gets the access of the earlier one the report removed under its name, not a
// name given after the report; an export file that of the file it replaces.
TEST(SaveTest, CreatedFileKeepsTheAccessOfTheEarlierOne) {
  const FileAccess earlier{0600, 1234, 5678};
  for (const bool renamed : {false, true}) {
    MemoryFileSystem fs;
    fs.AddFile("B.SCN", "earlier");
    fs.AddFile("E.EXP", "earlier");
    fs.SetAccess("B.SCN", earlier);
    fs.SetAccess("E.EXP", earlier);
    std::vector<std::string> items = {"report", "export", "E.EXP", "2", "1", "save"};
    if (renamed) items.insert(items.end() - 1, {"output", "C.SCN"});
    const RunResult result = testing::RunJob(fs, Scenery({}).Build(), items);
    ASSERT_EQ(result.status, 0) << result.console;
    EXPECT_EQ(fs.Access(renamed ? "C.SCN" : "B.SCN"),
              renamed ? MemoryFileSystem::kNewFileAccess : earlier);
    EXPECT_EQ(fs.Access("E.EXP"), earlier);
  }
}

TEST(SaveTest, BeforeTheReportStops) {
  MemoryFileSystem fs;
  const RunResult result = testing::RunJob(fs, Scenery({}).Build(), {"save"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.console,
              HasSubstr("\aREPORT command must preceed any requests for changes or additions\r\n"));
  EXPECT_FALSE(fs.Exists("B.SCN"));
  EXPECT_FALSE(fs.Exists("JOBS.RPT"));
}

// An "output" after the report must not let save replace the source it still reads from.
TEST(SaveTest, OutputRenamedToTheSourceAfterTheReportStops) {
  MemoryFileSystem fs;
  const Bytes source = Scenery({}).Build();
  const RunResult result = testing::RunJob(fs, source, {"report", "output", "a.scn", "save"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.console,
              HasSubstr("\aOutput file cannot be the same as input, please correct.\r\n"));
  EXPECT_EQ(fs.FileBytes("A.SCN"), source);
}

}  // namespace
}  // namespace vek
