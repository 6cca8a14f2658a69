/*
 * Feeds short command files from an in-memory file system through a run and checks which items
 * count as instructions, which slots their arguments use up, and how the run ends or stops. Most
 * tests call RunCommandFile and compare its status and console text, often after LoopLines has cut
 * off the start-up lines. Tests that need the state left behind use InProcessRun, whose run object
 * can be read after Carry or set up by hand before a direct call. Item slots count from 1 while
 * the vectors here count from 0, so items[6] is echoed as Ref: 7.
 */
#include "driver/loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/run_vek.h"
#include "driver/startup.h"
#include "run/args.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::InProcessRun;
using testing::RunCommandFile;
using testing::RunResult;
using testing::SplitLines;

constexpr size_t kStartLineCount = 5;  // empty, banner, empty, empty, " Attempting to open"

// Items joined by commas; the harness adds nothing, so the END item is given by the caller.
std::string Items(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + ",";
  return text;
}

std::vector<std::string> Repeat(const std::string& item, int times) {
  // Parentheses pick the count-and-value constructor. A negative count would turn into a huge
  // size_t, so times must be zero or more.
  return std::vector<std::string>(static_cast<size_t>(times), item);
}

// The console lines after the start-up lines.
std::vector<std::string> LoopLines(const RunResult& r) {
  std::vector<std::string> lines = SplitLines(r.console);
  EXPECT_GE(lines.size(), kStartLineCount);
  // EXPECT_GE does not leave the function, and the ASSERT macros do not compile where a value is
  // returned, so this check keeps the iterator below inside the vector. Callers then get an empty
  // vector and must check its size before indexing.
  if (lines.size() < kStartLineCount) return {};
  return {lines.begin() + kStartLineCount, lines.end()};
}

// Fourteen characters stand before the label however long the slot number is: six for " Ref: " and
// eight for the number padded with blanks. Slots of one, two and three digits cover the padding.
TEST(EchoTest, LabelStartsAtColumn14) {
  std::vector<std::string> items = Repeat("c", 123);
  items[6] = "diagnose";
  items[122] = "diagnose";
  MemoryFileSystem fs;
  RunResult r = RunCommandFile(fs, Items(items) + "END\r\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = LoopLines(r);
  // Each item but END gives one line, so 123 lines, then the empty line and the banner of a normal
  // end.
  ASSERT_EQ(lines.size(), 123u + 2u);
  EXPECT_EQ(lines[0], " Ref: 1       Comment:c");
  EXPECT_EQ(lines[6], " Ref: 7       Instruction:diagnose");
  EXPECT_EQ(lines[11], " Ref: 12      Comment:c");
  EXPECT_EQ(lines[122], " Ref: 123     Instruction:diagnose");
  EXPECT_EQ(lines[123], "");
  EXPECT_EQ(lines[124], kBanner);
}

// Case and outer blanks are ignored in the comparison, but the echo keeps the item's own case and
// drops only the blanks. A tab is not trimmed, and an inner blank or a full stop spoils the match,
// so those items stay comments.
TEST(EchoTest, KeywordsMatchAfterTrimmingAndLowerCasing) {
  struct Case {
    const char* item;  // as written in the command file
    const char* echo;
  };
  const Case cases[] = {
      {"DIAGNOSE", " Ref: 1       Instruction:DIAGNOSE"},
      {"Diagnose", " Ref: 1       Instruction:Diagnose"},
      {"\"  DiAgNoSe  \"", " Ref: 1       Instruction:DiAgNoSe"},
      {"re port", " Ref: 1       Comment:re port"},
      {"diagnose.", " Ref: 1       Comment:diagnose."},
      {"\"\tdiagnose\"", " Ref: 1       Comment:\tdiagnose"},
      {"\"   \"", " Ref: 1       Comment:"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, std::string(c.item) + "\r\nEND\r\n");
    EXPECT_EQ(r.status, 0) << c.item;
    std::vector<std::string> lines = LoopLines(r);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.echo) << c.item;
  }
}

// The echo comes after the arguments are taken, so Ref is the last slot used: color sits in slot
// 6, takes 7 to 9 and shows 9. The unknown word outdri takes nothing, so the path after it becomes
// a comment of its own. custom stops after the 0 and leaves the 7 as a comment.
TEST(EchoTest, ShowsTheSlotOfTheLastArgument) {
  MemoryFileSystem fs;
  RunResult r = RunCommandFile(
      fs, "outdir,C:\\OUT\r\ndiagnose\r\noutdri,C:\\OUT\r\ncolor,1,2,3,hello\r\ncustom,0,7\r\nEND");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> expected = {
      " Ref: 2       Instruction:outdir",
      " Ref: 3       Instruction:diagnose",
      " Ref: 4       Comment:outdri",
      " Ref: 5       Comment:C:\\OUT",
      " Ref: 9       Instruction:color",
      " Ref: 10      Comment:hello",
      " Ref: 12      Instruction:custom",
      " Ref: 13      Comment:7",
      "",
      std::string(kBanner),
  };
  EXPECT_EQ(LoopLines(r), expected);
}

// The 22 characters up to "Comment:" plus 60 make 82, too many for an 80-column line, so the whole
// item moves to the next line. The 90 characters also start on a fresh line, then break after 80.
TEST(EchoTest, LongItemFollowsTheConsoleLineRules) {
  const std::string sixty(60, 'q');
  const std::string ninety(90, 'w');
  MemoryFileSystem fs;
  RunResult r = RunCommandFile(fs, sixty + "\r\n" + ninety + "\r\nEND\r\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> expected = {
      " Ref: 1       Comment:", sixty, " Ref: 2       Comment:", ninety.substr(0, 80),
      ninety.substr(80),        "",    std::string(kBanner),
  };
  EXPECT_EQ(LoopLines(r), expected);
}

// The end item does not stop an instruction that is still taking arguments. color in slot 1 reads
// 5, then the end item in slot 3, then the empty slot 4, and the last two count as 0. outdir takes
// the end item as its directory.
TEST(ArgumentTest, PastTheEndComeTheEndItemThenEmptyTexts) {
  {
    InProcessRun p;
    p.fs.AddFile("JOBS.DAT", "color,5\r\nend\r\n");
    p.Carry("JOBS");
    std::vector<std::string> lines = SplitLines(p.console.output);
    // The echo, an empty line and the banner: the run ends normally although color has used up the
    // end item.
    ASSERT_EQ(lines.size(), kStartLineCount + 3);
    EXPECT_EQ(lines[kStartLineCount], " Ref: 4       Instruction:color");
    EXPECT_EQ(p.run->parameters.dayColour, 5);
    EXPECT_EQ(p.run->parameters.duskColour, 0);
    EXPECT_EQ(p.run->parameters.nightColour, 0);
  }
  {
    InProcessRun p;
    p.fs.AddFile("JOBS.DAT", "outdir\r\nend\r\n");
    p.Carry("JOBS");
    EXPECT_EQ(p.run->files.outputDirectory, "end\\");
    EXPECT_EQ(SplitLines(p.console.output)[kStartLineCount], " Ref: 2       Instruction:outdir");
  }
}

TEST(ArgumentTest, TakingAnItemBeyondSlot500StopsTheRun) {
  std::vector<std::string> items = Repeat("c", 498);
  {
    // outdir in slot 499 takes the END item in slot 500 and the run ends normally.
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, Items(items) + "outdir,END\r\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = LoopLines(r);
    ASSERT_EQ(lines.size(), 501u);
    EXPECT_EQ(lines[498], " Ref: 500     Instruction:outdir");
  }
  {
    MemoryFileSystem fs;
    // color sits in slot 499, takes END from slot 500 as 0 and fails on its next argument. It is
    // not echoed, which leaves 498 comments, an empty line and the notice: 500 lines.
    RunResult r = RunCommandFile(fs, Items(items) + "color,END\r\n");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = LoopLines(r);
    ASSERT_EQ(lines.size(), 500u) << r.console;
    EXPECT_EQ(lines[497], " Ref: 498     Comment:c");
    EXPECT_EQ(lines[498], "");
    EXPECT_EQ(lines[499].rfind("Subscript out of range", 0), 0u) << lines[499];
  }
}

// Rounding comes before the range check, and a half goes to the even neighbour: -32768.5 becomes
// -32768 and fits, while 32767.5 becomes 32768 and overflows.
TEST(ArgumentTest, IntegerOutside16BitsIsOverflow) {
  struct Case {
    const char* value;
    bool overflow;
  };
  const Case cases[] = {
      {"32767.4", false}, {"-32768.5", false}, {"-32768", false}, {"40000", true},
      {"32767.5", true},  {"-32769", true},    {"1e10", true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, std::string("hello,scale,") + c.value + ",END\r\n");
    std::vector<std::string> lines = LoopLines(r);
    if (!c.overflow) {
      EXPECT_EQ(r.status, 0) << c.value;
      ASSERT_EQ(lines.size(), 4u) << c.value;
      EXPECT_EQ(lines[1], " Ref: 3       Instruction:scale");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.value;
    // The stopped instruction is not echoed and the end of the run does not happen.
    ASSERT_EQ(lines.size(), 3u) << c.value << '\n' << r.console;
    EXPECT_EQ(lines[0], " Ref: 1       Comment:hello");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("Overflow", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("scale"), std::string::npos) << lines[2];
  }
}

TEST(ArgumentTest, NextItemKinds) {
  InProcessRun p;
  std::unique_ptr<vek::Run>& run = p.run;
  LoadItems(*run, "x, 12abc ,2.5,3.5, - 5,40000,END\r\n");
  // A Next call moves referenceNumber on by one and reads the slot it then names, so with 1 here
  // the first item read is slot 2.
  run->command.referenceNumber = 1;
  EXPECT_EQ(NextItem(*run), "12abc");
  // Slot 3 holds 2.5, which rounds to the even 2, not to 3.
  EXPECT_EQ(NextInteger(*run), 2);
  EXPECT_EQ(NextReal(*run), 3.5);
  // The blank between the sign and the digit is ignored.
  EXPECT_EQ(NextInteger(*run), -5);
  EXPECT_EQ(run->command.referenceNumber, 5);
  try {
    NextInteger(*run);
    ADD_FAILURE() << "40000 was taken as an integer";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.failure, Failure::kOverflow);
  }
  // Set by hand, so the next read is slot 7 whatever the failed call left in the counter.
  run->command.referenceNumber = 6;
  EXPECT_EQ(NextItem(*run), "END");
  EXPECT_EQ(NextInteger(*run), 0);
  EXPECT_EQ(NextItem(*run), "");
  // The next read takes the last slot, which is still allowed; the read after it has to throw.
  run->command.referenceNumber = kItemSlots - 1;
  EXPECT_EQ(NextItem(*run), "");
  try {
    NextItem(*run);
    ADD_FAILURE() << "an item beyond slot 500 was taken";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.failure, Failure::kSubscriptOutOfRange);
  }
}

TEST(EndOfRunTest, EchoesGoToTheReportFileFromTheReportOn) {
  MemoryFileSystem fs;
  fs.AddFile("SRC.SCN", SceneryBuilder().Polygon(3).Build());
  RunResult r = RunCommandFile(fs, "input,SRC.SCN\r\noutput,OUT.SCN\r\nreport\r\nhello\r\nEND\r\n");
  ASSERT_EQ(r.status, 0) << r.console;
  std::string report = fs.FileText("JOBS.RPT");
  const std::string echoes = " Ref: 5       Instruction:report\r\n Ref: 6       Comment:hello\r\n";
  ASSERT_GE(report.size(), echoes.size());
  EXPECT_EQ(report.substr(report.size() - echoes.size()), echoes);
  // The first echo in the report is also the start of the expected tail, so the echoes of input
  // and output, which ran before report, did not get into it.
  EXPECT_EQ(report.find(" Ref:"), report.size() - echoes.size());
  // The temporary file is gone; the console ends with an empty line and the banner.
  EXPECT_FALSE(fs.Exists("vek.xxx"));
  std::vector<std::string> lines = SplitLines(r.console);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], " Ref: 5       Instruction:report");
  EXPECT_EQ(lines[lines.size() - 3], " Ref: 6       Comment:hello");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 1], kBanner);
}

// save without an earlier report prints its own message and then stops the run. The notice
// therefore follows that message after one empty line, and save gets no echo.
TEST(StopNoticeTest, StopAfterAnInstructionsOwnMessage) {
  MemoryFileSystem fs;
  RunResult r = RunCommandFile(fs, "hello\r\nsave\r\nEND\r\n");
  EXPECT_EQ(r.status, 1);
  const std::string head =
      " Ref: 1       Comment:hello\r\n"
      "\aREPORT command must preceed any requests for changes or additions\r\n"
      "\r\nSTOP";
  size_t at = r.console.find(" Ref: 1");
  ASSERT_NE(at, std::string::npos);
  std::string rest = r.console.substr(at);
  ASSERT_EQ(rest.rfind(head, 0), 0u) << rest;
  std::vector<std::string> lines = SplitLines(rest);
  ASSERT_EQ(lines.size(), 4u) << rest;
  EXPECT_NE(lines[3].find("save"), std::string::npos) << lines[3];
  EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
}

// The notice first ends a console line that already holds text, then leaves one empty line. On a
// fresh line one line break is enough; after "Proceed?" it takes two.
TEST(StopNoticeTest, FreshLineEmptyLineThenWhere) {
  struct Case {
    const char* partial;  // what the console line held when the run stopped
    std::string before;
  };
  const Case cases[] = {{"", "\r\n"}, {"Proceed?", "Proceed?\r\n\r\n"}};
  for (const Case& c : cases) {
    InProcessRun p;
    // Sets up by hand what a run stopped inside an instruction would hold; the slot and the item
    // must both turn up in the notice.
    p.run->command.running = true;
    p.run->command.instructionSlot = 17;
    p.run->command.trimmedItem = "delete";
    p.run->console.Text(c.partial);
    ShowStopNotice(*p.run, Failure::kDiskFull);
    const std::string& out = p.console.output;
    ASSERT_EQ(out.rfind(c.before + "Disk full", 0), 0u) << out;
    std::vector<std::string> lines = SplitLines(out.substr(c.before.size()));
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_NE(lines[0].find("17"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("delete"), std::string::npos) << lines[0];
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  }
}

// The command file does not mention vek.xxx. The name held in run->files is what makes the end of
// the run delete the file.
TEST(EndOfRunTest, DeletesTheTemporaryFileItNames) {
  InProcessRun p;
  p.fs.AddFile("JOBS.DAT", "hello\r\nEND\r\n");
  p.fs.AddFile("vek.xxx", "bodies");
  p.run->files.temporaryName = "vek.xxx";
  p.Carry("JOBS");
  EXPECT_FALSE(p.fs.Exists("vek.xxx"));
}

}  // namespace
}  // namespace vek
