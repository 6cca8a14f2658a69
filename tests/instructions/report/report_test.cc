/*
 * Runs command files against files held in memory and checks what the report instruction does with
 * a scenery: what it writes to JOBS.RPT and the console, which sources it refuses and which files
 * it deletes or leaves alone. Most tests build the source bytes, store them as A.SCN, name B.SCN
 * as the created file, run the job, then compare status, console, standard error and files. The
 * Ref numbers in the expected text count the items of the command file. Input, A.SCN, output and
 * B.SCN are 1 to 4, so a report straight after them is Ref 5, and an item put before it shifts the
 * number.
 */
#include "instructions/report/report.h"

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

using testing::CommandFile;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunCommandFile;
using testing::RunResult;
using testing::SplitLines;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Stands above the total in both the report and the console. It is compared as a whole line, so
// its length matters.
constexpr char kRule[] = "=====================================================================";

// The example of the report description: an ILS, an altered navaid (element 2, range 128,
// frequency pair 10 18), a polygon, and three lines, the third at offset 4660. Header 50; ILS
// 50..73; COM record 74..118 (45 bytes); "y" 119; polygon 120..4606; "y" 4607; empty chains 3 and
// 4 at 4608 and 4609; lines at 4610, 4635 and 4660 (25 bytes each); "y" 4685; chains 6 to 9.
Bytes ExampleScenery() {
  // At and Altered act on the element added last: Altered marks the second navaid, At moves the
  // third line. Elements given no position stand at the centre. The polygon's 4487 bytes push the
  // lines past offset 4608, so that the third one starts at 4660, or 0x1234, and both bytes of its
  // offset show in the report.
  return SceneryBuilder()
      .Centre(16400.0, 16500.0)
      .Ils("110.30", 16390.5, 16380.25, 0)
      .Vor("118.10", 16400.0, 16500.0)
      .Altered()
      .Polygon(3, 200, 4487)
      .Line(5, {}, {})
      .Line(0x0C, {}, {})
      .Line(0x57, {}, {})
      .At(16400.5, 16500.25)
      .Build();
}

Lines ReportLines(const MemoryFileSystem& fs) { return SplitLines(fs.FileText("JOBS.RPT")); }

// The console lines from the first line that equals first on.
Lines ConsoleFrom(const RunResult& result, const std::string& first) {
  // When first is not among the lines, find gives the end and the result is empty. A caller that
  // indexes the result has to check its size before.
  Lines lines = result.ConsoleLines();
  auto at = std::find(lines.begin(), lines.end(), first);
  return Lines(at, lines.end());
}

// Puts report ahead of the items in after, so report is Ref 5 and the first of those items is Ref
// 6.
RunResult Report(MemoryFileSystem& fs, const Bytes& source, std::vector<std::string> after = {}) {
  return testing::RunJob(fs, source, testing::ReportFirst(std::move(after)));
}

TEST(ReportTest, ExampleSceneryReportAndConsole) {
  MemoryFileSystem fs;
  const Bytes source = ExampleScenery();
  // These three checks pin the layout that the offsets in the expected Checkout lines rest on. If
  // the builder's record lengths change, the test stops here and not in a long comparison of
  // report lines.
  ASSERT_EQ(source.size(), 4690u);
  ASSERT_EQ(source[4660], kRecordStart);
  ASSERT_EQ(ReadUnsignedWord(source, ChainOffsetField(kLineClass)), 4610);
  // The diagnose before the report is what brings the Checkout lines. The one after it comes too
  // late to add any and leaves just its own Ref line.
  const RunResult result = testing::RunJob(fs, source, {"diagnose", "report", "diagnose"});
  ASSERT_EQ(result.status, 0) << result.console;

  // The last two figures of a Checkout line both give the record's offset, first as high byte,
  // point and three-digit low byte, then in hexadecimal. The third line is at 4660 = 18 * 256 +
  // 52, hence 18.052 and 1234. The ILS at 50 gives .050, written .05 because a closing zero is
  // dropped. The altered navaid has no Checkout line, but it still counts in the total of 2.
  const Lines expectedReport = {
      std::string(kBanner),
      "",
      "    This file: JOBS.RPT",
      " Source  file: A.SCN",
      " Created file: B.SCN",
      "",
      " East  center: 16400.0000 ",
      " North center: 16500.0000 ",
      "",
      "",
      " 1     R: 128  N:16380.2500 E:16390.5000",
      " Checkout: 62 / 79 / 167 / 0 / .05  (32)",
      " 2   **R: 128  N:16500.0000 E:16400.0000    (118.10)",
      " -----------------",
      " Object class: navaid   [1] total:  2 ",
      "",
      " 1     R: 200  N:16500.0000 E:16400.0000 Color: 3 ",
      " Checkout: 62 / 0 / 37 / 0 / .12  (78)",
      " -----------------",
      " Object class: polygon  [2] total:  1 ",
      "",
      " -----------------",
      " Object class: river    [3] total:  0 ",
      "",
      " -----------------",
      " Object class: road     [4] total:  0 ",
      "",
      " 1     R: 128  N:16500.0000 E:16400.0000 Color: 5 ",
      " Checkout: 62 / 0 / 18 / 0 / 18.002  (1202)",
      " 2     R: 128  N:16500.0000 E:16400.0000 Color: 12 ",
      " Checkout: 62 / 0 / 18 / 0 / 18.027  (121B)",
      " 3     R: 128  N:16500.2500 E:16400.5000 Color: 7 ",
      " Checkout: 62 / 0 / 18 / 0 / 18.052  (1234)",
      " -----------------",
      " Object class: line     [5] total:  3 ",
      "",
      " -----------------",
      " Object class: runway   [6] total:  0 ",
      "",
      " -----------------",
      " Object class: mountain [7] total:  0 ",
      "",
      " -----------------",
      " Object class: gate     [8] total:  0 ",
      "",
      " -----------------",
      " Object class: building [9] total:  0 ",
      "",
      kRule,
      "                            Total: 6 ",
      "",
      " Ref: 6       Instruction:report",
      " Ref: 7       Instruction:diagnose",
  };
  EXPECT_THAT(ReportLines(fs), ElementsAreArray(expectedReport));
  // The report file's lines end in CR LF, the last one too.
  EXPECT_THAT(fs.FileText("JOBS.RPT"), ::testing::EndsWith("Instruction:diagnose\r\n"));

  // The files are opened in the order report, temporary, output, input, and the counts follow
  // without the element lines. The comparison begins at the first opening message, so what the
  // console shows earlier does not matter here.
  const Lines expectedConsole = {
      " Attempting to open JOBS.RPT (report file)",
      " Attempting to open vek.xxx (temporary file)",
      " Attempting to open B.SCN (output file)",
      " Attempting to open A.SCN ( input file)",
      " Source  file: A.SCN",
      " Created file: B.SCN",
      " East  center: 16400.0000 ",
      " North center: 16500.0000 ",
      " # of navaid   [1]:  2 ",
      " # of polygon  [2]:  1 ",
      " # of river    [3]:  0 ",
      " # of road     [4]:  0 ",
      " # of line     [5]:  3 ",
      " # of runway   [6]:  0 ",
      " # of mountain [7]:  0 ",
      " # of gate     [8]:  0 ",
      " # of building [9]:  0 ",
      kRule,
      "             Total: 6 ",
      " Ref: 6       Instruction:report",
      " Ref: 7       Instruction:diagnose",
      "",
      std::string(kBanner),
  };
  EXPECT_THAT(ConsoleFrom(result, expectedConsole.front()), ElementsAreArray(expectedConsole));
  // The end of the run deletes the temporary file; the source is never written.
  EXPECT_FALSE(fs.Exists("vek.xxx"));
  EXPECT_EQ(fs.FileBytes("A.SCN"), source);
}

// "checkout" stands for the diagnose line every element that is not altered gets.
TEST(ReportTest, ElementLinesByClass) {
  MemoryFileSystem fs;
  // The elements differ in class, range, position and alteration, so that the form of each line
  // can be told apart. River 6 has range 300, which does not fit in one byte, and the building has
  // a negative range.
  const Bytes source = SceneryBuilder()
                           .Centre(16400.0, 16500.0)
                           .Vor("118.05", 32768.0, 32768.0)
                           .Altered()
                           .River(4)
                           .Altered()
                           .River(6, 300)
                           .Road(90)
                           .Runway(60)
                           .At(16401.0, 16502.5)
                           .Mountain()
                           .Gate()
                           .Altered()
                           .At(16385.5, 16383.25)
                           .Gate(100)
                           .At(16390.0, 16391.0)
                           .Building(-50)
                           .Build();
  ASSERT_EQ(testing::RunJob(fs, source, {"diagnose", "report"}).status, 0);
  Lines elements;
  // Reduces the report to its element lines. Checkout lines become one word because their figures
  // depend on offsets that this test is not about. An element line has its number's first digit
  // right after the leading space, which headings, rules and blank lines do not.
  for (const std::string& line : ReportLines(fs)) {
    if (line.rfind(" Checkout: 62 /", 0) == 0) {
      elements.push_back("checkout");
    } else if (line.size() > 1 && line[1] >= '1' && line[1] <= '9') {
      elements.push_back(line);
    }
  }
  // Numbers start again at 1 in each class. An altered navaid or gate keeps its position, while
  // the altered river shows neither position nor colour. A minus sign takes the place of the space
  // before the range, as in R:-50.
  EXPECT_THAT(elements, ElementsAreArray({
                            " 1   **R: 128  N:32768.0000 E:32768.0000    (118.05)",
                            " 1   **R: 128 ",
                            " 2     R: 300  N:16500.0000 E:16400.0000 Color: 6 ",
                            "checkout",
                            " 1     R: 90  N:16500.0000 E:16400.0000",
                            "checkout",
                            " 1     R: 60  N:16502.5000 E:16401.0000",
                            "checkout",
                            " 1     R: 128  N:16500.0000 E:16400.0000",
                            "checkout",
                            " 1   **R: 128  N:16383.2500 E:16385.5000",
                            " 2     R: 100  N:16391.0000 E:16390.0000",
                            "checkout",
                            " 1     R:-50  N:16500.0000 E:16400.0000",
                            "checkout",
                        }));
}

TEST(ReportTest, DiagnoseAfterTheReportChangesNothing) {
  MemoryFileSystem fs;
  ASSERT_EQ(Report(fs, ExampleScenery(), {"diagnose"}).status, 0);
  const Lines lines = ReportLines(fs);
  // Shows that the element lines are there at all; without it the loop below would also pass on an
  // empty report.
  EXPECT_THAT(lines, Contains(" 3     R: 128  N:16500.2500 E:16400.5000 Color: 7 "));
  for (const std::string& line : lines) EXPECT_THAT(line, Not(HasSubstr("Checkout")));
}

TEST(ReportTest, RunsOnceAndLeavesTheParametersOfTheSecondAlone) {
  MemoryFileSystem fs;
  // The range 77 differs from the 200 given to size, so the saved record tells which of the two
  // was used.
  fs.AddFile("E.EXP", ElementRecord(kPolygonClass, {.range = 77}));
  const RunResult result =
      Report(fs, ExampleScenery(), {"size", "200", "report", "import", "E.EXP", "2", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  const std::string skip = "  Instruction skipped (report already done)";
  const Lines console = result.ConsoleLines();
  EXPECT_EQ(
      std::count(console.begin(), console.end(), " Attempting to open JOBS.RPT (report file)"), 1);
  // The notice comes before the Ref line of the skipped instruction. That line says 8 because
  // report is 5, size 6 and its value 7.
  const Lines fromSkip = ConsoleFrom(result, skip);
  ASSERT_GE(fromSkip.size(), 2u);
  EXPECT_EQ(fromSkip[1], " Ref: 8       Instruction:report");
  EXPECT_THAT(ReportLines(fs), Contains(skip));
  // The range of "size" still applies: the second report did not reset the parameters.
  const Bytes created = fs.FileBytes("B.SCN");
  // The imported polygon is the last of its chain, so it ends just before the terminator that
  // precedes chain 3. Going back one byte for the terminator and 28 for the record finds its
  // start. The 28 bytes move chain 3 from 4608 to 4636, and 4636 - 1 - 28 = 4607, where the old
  // terminator stood.
  const size_t added = ReadUnsignedWord(created, ChainOffsetField(kRiverClass)) - 1 - 28;
  // The range is a word at byte 7 of the record, low byte first: 200 and 0.
  EXPECT_EQ(created[added + 7], 200);
  EXPECT_EQ(created[added + 8], 0);
}

TEST(ReportTest, CreatedFileOfAnEarlierRunIsDeleted) {
  MemoryFileSystem fs;
  fs.AddFile("B.SCN", "an earlier created file");
  // No save follows, so nothing writes a new B.SCN after the report has removed the old one.
  ASSERT_EQ(Report(fs, ExampleScenery()).status, 0);
  EXPECT_FALSE(fs.Exists("B.SCN"));
}

// Sources the report accepts, at the edges of the checks.
TEST(ReportTest, AcceptsSourcesAtTheLimits) {
  struct Case {
    const char* what;
    Bytes source;
    size_t size;
    const char* total;
  };
  // An empty scenery is its header and nine terminators, so a header of 41 gives 50 bytes, the
  // least that is accepted. With chain 1 at 34 that would make just 43, so a polygon of 30 bytes
  // lifts the file to 73 and leaves the chain offset as the one limit under test.
  const Case cases[] = {
      {"all chains empty", SceneryBuilder().HeaderLength(41).Build(), 50, "             Total: 0 "},
      {"chain 1 at 34", SceneryBuilder().HeaderLength(34).Polygon(1, 128, 30).Build(), 73,
       "             Total: 1 "},
      // 50 + 8 terminators + two buildings + 1 terminator = 64059, then trailing bytes.
      {"largest",
       SceneryBuilder()
           .Building(128, 32000)
           .Building(128, 32000)
           .Trailing(Bytes(65535 - 64059, 0))
           .Build(),
       65535, "             Total: 2 "},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // Guards the cases themselves: if the builder's lengths changed, a source could slip off its
    // limit and the test would still pass.
    ASSERT_EQ(c.source.size(), c.size) << c.what;
    const RunResult result = Report(fs, c.source);
    EXPECT_EQ(result.status, 0) << c.what << result.console;
    EXPECT_THAT(result.ConsoleLines(), Contains(c.total)) << c.what;
  }
}

// Sources that stop the run: the message on the console after the bell, the stop notice, and
// the source as it was.
TEST(ReportTest, DamagedSourcesStop) {
  const std::string bad = " Bad source file request...";
  struct Case {
    const char* what;
    std::optional<Bytes> source;
    std::string message;
    std::string cause;  // on standard error, after "vek: JOBS.DAT:5: report: A.SCN: "
  };
  // The hcode holds the byte found where a record or terminator was expected and its position
  // counted from 1. Chain 2 at offset 51 is therefore reported as 52, and 62 is the record start
  // 0x3E. A position past the end counts as byte 0, so a chain offset of 60000 gives 0 / 60001.
  // The console message ends in a space that the cause on standard error lacks.
  const Case cases[] = {
      {"missing", std::nullopt, bad, "no such file"},
      {"49 bytes", SceneryBuilder().HeaderLength(40).Build(), bad,
       "not a scenery file (49 bytes, too short)"},
      {"65536 bytes", SceneryBuilder().Trailing(Bytes(65536 - 59, 0)).Build(), bad,
       "not a scenery file (larger than 65535 bytes)"},
      {"chain 1 at 33", SceneryBuilder().ChainOffset(kNavaidClass, 33).Build(), bad,
       "not a scenery file (its first chain starts at 33, inside the header)"},
      // Chain 2 begins at 51, after the empty chain 1.
      {"record length 2", SceneryBuilder().Raw(kPolygonClass, {0x3E, 2, 0}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 52 ",
       "Corrupt file; cannot proceed [hcode: 62 / 52"},
      {"negative record length", SceneryBuilder().Raw(kRoadClass, {0x3E, 0xFF, 0xFF, 0}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 54 ",
       "Corrupt file; cannot proceed [hcode: 62 / 54"},
      // Chain 9 at 58 holds a record of length 100 in a file of 69 bytes.
      {"record past the end",
       SceneryBuilder().Raw(kBuildingClass, {0x3E, 100, 0, 1, 2, 3, 4, 5, 6, 7}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 59 ",
       "Corrupt file; cannot proceed [hcode: 62 / 59"},
      {"record start A", SceneryBuilder().Raw(kRiverClass, {'A', 5, 0, 0, 0}).Build(),
       "Corrupt file; cannot proceed [hcode: 65 / 53 ",
       "Corrupt file; cannot proceed [hcode: 65 / 53"},
      // The building fills 58..97; the next record was expected at 98, past the end.
      {"chain runs off the end", SceneryBuilder().Building(128, 40).Truncate(98).Build(),
       "Corrupt file; cannot proceed [hcode: 0 / 99 ",
       "Corrupt file; cannot proceed [hcode: 0 / 99"},
      {"chain offset past the end", SceneryBuilder().ChainOffset(kRunwayClass, 60000).Build(),
       "Corrupt file; cannot proceed [hcode: 0 / 60001 ",
       "Corrupt file; cannot proceed [hcode: 0 / 60001"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    if (c.source) fs.AddFile("A.SCN", *c.source);
    // The command file is spelled out here because the missing case must run with no A.SCN in the
    // file system.
    const RunResult result =
        RunCommandFile(fs, CommandFile({"input", "A.SCN", "output", "B.SCN", "report"}));
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_THAT(result.console, HasSubstr("\a" + c.message + "\r\n")) << c.what;
    EXPECT_THAT(result.ConsoleLines(), Contains("STOP at Ref: 5 (report)")) << c.what;
    EXPECT_EQ(result.errors, "vek: JOBS.DAT:5: report: A.SCN: " + c.cause + "\n") << c.what;
    if (c.source) {
      EXPECT_EQ(fs.FileBytes("A.SCN"), *c.source) << c.what;
    }
  }
}

TEST(ReportTest, SixHundredAndFirstElementOfAClassStops) {
  SceneryBuilder full;
  for (int n = 0; n < 600; ++n) full.Road();
  MemoryFileSystem fs;
  // Exactly 600 elements must pass, so that the failure below can come from nothing but the 601st.
  const RunResult accepted = Report(fs, full.Build());
  EXPECT_EQ(accepted.status, 0) << accepted.console;
  EXPECT_THAT(accepted.ConsoleLines(), Contains(" # of road     [4]:  600 "));

  // The builder can go on after Build, so this source is the same 600 roads and one more.
  const Bytes source = full.Road().Build();
  MemoryFileSystem fs601;
  const RunResult result = Report(fs601, source);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.ConsoleLines(), Contains("Subscript out of range at Ref: 5 (report)"));
  EXPECT_EQ(result.errors, "vek: JOBS.DAT:5: report: more than 600 elements in one class\n");
  EXPECT_EQ(fs601.FileBytes("A.SCN"), source);
}

// A file the run writes must never be the source, and the created file must not take the
// place of the report or temporary file.
TEST(ReportTest, FilesThatMustDifferStopBeforeAnythingIsDeleted) {
  struct Case {
    std::vector<std::string_view> names;  // input, output, then outdir and indir when given
    const char* message;
  };
  const char* same = "Output file cannot be the same as input, please correct.";
  // Names are compared without regard to case, and the third case shows that input and output also
  // clash when both lie in the same named directory.
  const Case cases[] = {
      {{"A.SCN", "A.SCN"}, same},
      {{"A.SCN", "a.scn"}, same},
      {{"A.SCN", "A.SCN", "D", "D"}, same},
      {{"vek.xxx", "B.SCN"}, "Input file cannot be the temporary file, please correct."},
      {{"A.SCN", "VEK.XXX"}, "Output file cannot be the report or temporary file, please correct."},
      {{"A.SCN", "jobs.rpt"},
       "Output file cannot be the report or temporary file, please correct."},
      {{"JOBS.RPT", "B.SCN"}, "Report file cannot be the same as input, please correct."},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    std::string directory;
    if (c.names.size() > 2) {
      fs.AddDirectory(c.names[2]);
      directory = std::string(c.names[2]) + "\\";
    }
    // The source is a valid scenery, so the clash of names is the one thing that can stop the run.
    const Bytes source = ExampleScenery();
    // Stored under the input name of the case, even when that is vek.xxx or JOBS.RPT. A report
    // that opened its own files before comparing names would destroy it.
    fs.AddFile(directory + std::string(c.names[0]), source);
    fs.AddFile("B.SCN", "kept");
    std::string text;
    // The directories are set before the names, and each item has a line of its own.
    if (c.names.size() > 2) {
      text = "outdir\r\n" + std::string(c.names[2]) + "\r\nindir\r\n" + std::string(c.names[3]) +
             "\r\n";
    }
    text += "input\r\n" + std::string(c.names[0]) + "\r\noutput\r\n" + std::string(c.names[1]) +
            "\r\nreport\r\nEND\r\n";
    const RunResult result = RunCommandFile(fs, text);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_THAT(result.console, HasSubstr(std::string("\a") + c.message + "\r\n"));
    EXPECT_EQ(fs.FileBytes(directory + std::string(c.names[0])), source) << c.names[0];
    EXPECT_EQ(fs.FileText("B.SCN"), "kept");
  }
}

TEST(ReportTest, TemporaryFileHeldByAnotherRun) {
  MemoryFileSystem fs;
  fs.HoldLock("vek.xxx");
  fs.AddFile("B.SCN", "kept");
  const RunResult result = Report(fs, ExampleScenery());
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.ConsoleLines(), Contains("Path/File access error at Ref: 5 (report)"));
  // The temporary file is opened before the output file, so a run that cannot get it stops while
  // the earlier B.SCN is still whole.
  EXPECT_THAT(result.ConsoleLines(), Not(Contains(" Attempting to open B.SCN (output file)")));
  EXPECT_EQ(fs.FileText("B.SCN"), "kept");
  EXPECT_EQ(fs.FileBytes("A.SCN"), ExampleScenery());
}

}  // namespace
}  // namespace vek
