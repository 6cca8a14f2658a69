/*
 * Runs whole jobs over scenery built in memory and compares the created file, the report file and
 * the console with the expected outcome of the line and taxi instructions. In a job, find chooses
 * the lines, color gives the new day, dusk and night values, line or taxi rewrites the chosen
 * records, and save writes the file. The expected records are joined by hand from slices of the
 * old record, a fixed colour block and, for taxi, dot records, so the byte layout is pinned down
 * apart from the code under test. The dot count and spacing tables set up a new run for each case.
 */
#include "instructions/edit/line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instructions/report/report.h"
#include "run/run.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Join;
using testing::Record;
using testing::RecordOffset;
using testing::Slice;
using testing::WithLength;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LinesBefore;

// These skip messages are expected on the console as well as in the report file, unlike the colour
// errors, which go to the report file alone. The two leading blanks are part of the text compared.
constexpr std::string_view kNoSuchElement = "  Instruction skipped (no such element)";
constexpr std::string_view kAlteredElement = "  Instruction skipped (altered element)";
constexpr std::string_view kTooShort = "  Instruction skipped (element too short)";

// The colour block of a line with day 12, dusk 4 and night 8.
const Bytes kBlock12_4_8 = {0x0B, 0x05, 0x00, 0x58, 0x58, 0x23, 0x0C, 0x00, 0x8C, 0x02, 0x04,
                            0x00, 0x12, 0x08, 0x0B, 0x11, 0x00, 0x23, 0x0C, 0x00, 0x8C, 0x02,
                            0x02, 0x00, 0x12, 0x04, 0x0B, 0x05, 0x00, 0x12, 0x0C};

// The file with record (cls, number) replaced by body, its size word and the chain offsets of
// the later classes moved by the change in length.
Bytes Replaced(const Bytes& file, int cls, int number, const Bytes& body) {
  // The old record is cut out by its own length word, so it must be well formed. The header words
  // are patched after the join at their usual offsets, which works because they lie before the
  // records.
  const size_t at = RecordOffset(file, cls, number);
  const size_t oldLength = ReadUnsignedWord(file, at + kLengthOffset);
  Bytes out =
      Join({Slice(file, 0, at), body, Slice(file, at + oldLength, file.size() - at - oldLength)});
  // Both sizes are made signed before the subtraction, so a shorter body gives a negative delta. A
  // 40-byte line rebuilt as 69 bytes gives 29.
  const int32_t delta = static_cast<int32_t>(body.size()) - static_cast<int32_t>(oldLength);
  WriteWord(out, kSizeWordOffset, ReadUnsignedWord(out, kSizeWordOffset) + delta);
  // The chains up to cls start at or before the replaced record, so their offsets stay. For a
  // line, class 5, the loop begins at class 6.
  for (int m = cls + 1; m <= kClassCount; ++m) {
    WriteWord(out, ChainOffsetField(m), ReadUnsignedWord(out, ChainOffsetField(m)) + delta);
  }
  return out;
}

// A line record of the given length with the colour command 12 07 and filler after it.
Bytes RawLine(size_t length) {
  // The colour command takes bytes 23 and 24, so a length of 24 cuts off its value. The resize
  // fixes the exact size before the length word is made to agree with it.
  Bytes record = ElementRecord(kLineClass, {.colour = 7, .length = length});
  record.resize(length);
  return WithLength(record);
}

using LineTest = testing::JobTest;

// The line instruction swaps the colour command for the block and keeps the points behind it. The
// polygon of colour 7 and the line of colour 3 must come through unchanged. A search for 7 also
// matches 0x57, so the selection does not compare the whole byte.
TEST_F(LineTest, LineGetsTimeOfDayColours) {
  const Bytes source = SceneryBuilder()
                           .Polygon(7)
                           .Line(3, {{0, 0}, {10, 0}}, {})
                           .Line(0x57, {{0, 0}, {100, 0}, {100, 50}}, {0x41, 0x40})
                           .Gate()
                           .Build();
  const Bytes old = Record(source, kLineClass, 2);
  ASSERT_EQ(old.size(), 40u);
  // The first color belongs to find and gives the value searched for; the second sets the colours
  // to write, in the order day, dusk, night.
  RunJob(source, {"find", "color", "7", "color", "12", "4", "8", "line", "save"});
  ASSERT_EQ(result.status, 0) << result.console;

  EXPECT_THAT(LinesBefore(ReportLines(), "line"),
              ElementsAre("changing line # 2  to day: 12  dusk: 4  nite: 8 "));
  // Bytes 23 and 24, the old command, are left out: 23 bytes before it, 31 of the block and 15
  // after it make 69.
  const Bytes body = WithLength(Join({Slice(old, 0, 23), kBlock12_4_8, Slice(old, 25, 15)}));
  ASSERT_EQ(body.size(), 69u);
  // The block holds night first and day last, the reverse of the order in the job. It starts at
  // offset 23, so its bytes 13, 25 and 30 land at 36, 48 and 53.
  EXPECT_EQ(body[36], 0x08);
  EXPECT_EQ(body[48], 0x04);
  EXPECT_EQ(body[53], 0x0C);
  EXPECT_EQ(Created(), Replaced(source, kLineClass, 2, body));
}

// 255 is the largest colour a byte holds; the next value is refused (see ChecksInOrder).
TEST_F(LineTest, ColourValuesUpTo255AreTaken) {
  const Bytes source = SceneryBuilder().Line(7, {{0, 0}, {10, 0}}, {}).Build();
  RunJob(source, {"find", "number", "1", "color", "255", "255", "255", "line", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(LinesBefore(ReportLines(), "line"),
              ElementsAre("changing line # 1  to day: 255  dusk: 255  nite: 255 "));
  const Bytes body = Record(Created(), kLineClass, 1);
  // The growth is the 31 bytes of the block less the 2 of the command it replaces, whatever the
  // number of points.
  ASSERT_EQ(body.size(), Record(source, kLineClass, 1).size() + 29);
  EXPECT_EQ(body[36], 255);  // night
  EXPECT_EQ(body[48], 255);  // dusk
  EXPECT_EQ(body[53], 255);  // day
}

// Taxi keeps the first 23 bytes, adds the colour block and puts 14-byte dot records in place of
// the old points: 23 + 31 + 14 = 68. The 0x40 after point 1 leads on to point 2 but draws no dots.
TEST_F(LineTest, TaxiwayWithThreePoints) {
  // The byte after point 0 does not matter: the first segment is always dotted.
  const Bytes source =
      SceneryBuilder().Line(7, {{0, 0}, {100, 0}, {100, 50}}, {0x00, 0x40, 0x00}).Gate().Build();
  const Bytes old = Record(source, kLineClass, 1);
  RunJob(source, {"find", "number", "1", "color", "12", "4", "8", "taxi", "save"});
  ASSERT_EQ(result.status, 0) << result.console;

  EXPECT_THAT(
      LinesBefore(ReportLines(), "taxi"),
      ElementsAre(" Executed: taxiway as element type 5   # 1  day: 12  dusk: 4  nite: 8 "));
  // One dot record, point 0 to point 1, length 100: 100 / 8 + 1 = 13.5 gives 14 dots.
  const Bytes dots = {0x2A, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 14};
  const Bytes body = WithLength(Join({Slice(old, 0, 23), kBlock12_4_8, dots}));
  ASSERT_EQ(body.size(), 68u);
  EXPECT_EQ(Created(), Replaced(source, kLineClass, 1, body));
}

// Apart from the first, a segment is judged by the byte after its start point: 0xC0 after point 1
// gives no dots, 0x41 after point 2 does. A segment without dots must not end the walk, or the
// last one would be lost.
TEST_F(LineTest, TaxiwayDotsOnlyTheDottedSegments) {
  const Bytes source =
      SceneryBuilder()
          .Line(7, {{-50, 10}, {50, 10}, {50, 30}, {50, 50}}, {0x40, 0xC0, 0x41, 0x00})
          .Build();
  const Bytes old = Record(source, kLineClass, 1);
  RunJob(source, {"find", "number", "1", "color", "12", "4", "8", "taxi", "save"});
  ASSERT_EQ(result.status, 0) << result.console;

  // Point 0 to 1 (length 100, 14 dots) and point 2 to 3 (length 20, 4 dots); none for 1 to 2.
  const Bytes first = {0x2A, 0xCE, 0xFF, 0, 0, 10, 0, 50, 0, 0, 0, 10, 0, 14};
  // Each point is stored as x, a zero word and y, low byte first, start before end, with the dot
  // count as the last byte. The CE FF in the record above is therefore -50. Here 20 / 8 + 1 = 3.5
  // gives 4.
  const Bytes third = {0x2A, 50, 0, 0, 0, 30, 0, 50, 0, 0, 0, 50, 0, 4};
  const Bytes body = WithLength(Join({Slice(old, 0, 23), kBlock12_4_8, first, third}));
  ASSERT_EQ(body.size(), 82u);
  EXPECT_EQ(Created(), Replaced(source, kLineClass, 1, body));
}

TEST(TaxiDotCountTest, SegmentsOfATaxiway) {
  struct Case {
    LinePoint start, end;
    int spacing;
    int dots;
  };
  // The remarks give the value before the last rounding. For the point (1, 3), an unrounded length
  // of 3.16 would give 2.58 and so 3 dots instead of 2. The last segment is 40000 long and comes
  // to 313.5, so the length must not be cut to 16 bits before the limit of 255 is applied.
  const Case cases[] = {
      {{0, 0}, {100, 0}, 8, 14},            // 13.5
      {{0, 0}, {0, 20}, 8, 4},              // 3.5
      {{0, 0}, {12, 0}, 8, 2},              // 2.5
      {{0, 0}, {4, 0}, 8, 2},               // 1.5
      {{5, 5}, {5, 5}, 8, 2},               // 1, raised to 2
      {{0, 0}, {0, 2100}, 8, 255},          // 263.5, lowered to 255
      {{0, 0}, {1, 3}, 2, 2},               // length 3.16 rounds to 3 first: 2.5
      {{0, 0}, {3, 4}, 2, 4},               // 3.5
      {{0, 0}, {-300, -400}, 128, 5},       // 4.9
      {{0, 0}, {150, 0}, 100, 2},           // 2.5
      {{0, 0}, {250, 0}, 100, 4},           // 3.5
      {{-20000, 0}, {20000, 0}, 128, 255},  // a length beyond 16 bits
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    const Bytes source = SceneryBuilder().Line(7, {c.start, c.end}, {}).Build();
    const std::string spacing = std::to_string(c.spacing);
    // The dots instruction has to stand before taxi, which uses the spacing in force when it runs.
    const testing::RunResult result = testing::RunJob(
        fs, source, {"report", "find", "number", "1", "dots", spacing, "taxi", "save"});
    ASSERT_EQ(result.status, 0) << result.console;
    const Bytes body = Record(fs.FileBytes("B.SCN"), kLineClass, 1);
    // Two points make one segment, so there is one dot record and its count is the last byte, at
    // 67.
    ASSERT_EQ(body.size(), 68u);
    EXPECT_EQ(body[67], c.dots) << c.end.first << "," << c.end.second << " / " << c.spacing;
  }
}

// A spacing outside the range is replaced in the parameters of the run itself, so later
// conversions also work with 8. The limits 1 and 128 are kept as they are.
TEST(TaxiDotSpacingTest, OutsideOneTo128WorksAsEightAndStays) {
  struct Case {
    int16_t spacing;
    int16_t after;
    int dots;  // for a segment of length 100
  };
  // At 128 the count is 100 / 128 + 1 = 1.78, rounded to 2; at 1 it is 101. The cases that fall
  // back to 8 come to 13.5 and so 14.
  const Case cases[] = {{0, 8, 14}, {-1, 8, 14}, {129, 8, 14}, {128, 128, 2}, {1, 1, 101}};
  for (const Case& c : cases) {
    testing::InProcessRun reported(SceneryBuilder().Line(7, {{0, 0}, {0, 100}}, {}).Build());
    vek::Run& run = *reported.run;
    // The parameter is set directly and the conversion called without a job, so the value left
    // behind can be read afterwards.
    run.parameters.dotSpacing = c.spacing;
    ConvertLineToTaxiway(run, 1);
    EXPECT_EQ(run.parameters.dotSpacing, c.after) << c.spacing;
    const Bytes body = run.store.GetElement(kLineClass, 1);
    ASSERT_EQ(body.size(), 68u);
    EXPECT_EQ(body[67], c.dots) << c.spacing;
  }
}

// A selection that line and taxi cannot use ends the run, while a missing or altered element is
// skipped and the job goes on. The word range has a message of its own; size, the spelling colour
// and a missing find share the other.
TEST_F(LineTest, SelectionWordsThatStopTheRun) {
  struct Case {
    std::vector<std::string_view> find;
    std::string_view keyword;
    std::string_view message;
  };
  const Case cases[] = {
      {{"find", "range", "1"}, "line", "SIZE/RANGE: invalid option for LINE criterion"},
      {{"find", "range", "1"}, "taxi", "SIZE/RANGE: invalid option for TAXI criterion"},
      {{"find", "size", "1"}, "line", "No valid option found for line criterion"},
      {{"find", "size", "1"}, "taxi", "No valid option found for taxi criterion"},
      {{"find", "colour", "7"}, "line", "No valid option found for line criterion"},
      {{}, "taxi", "No valid option found for taxi criterion"},
  };
  const Bytes source = SceneryBuilder().Line(7, {{0, 0}, {10, 0}}, {}).Build();
  for (const Case& c : cases) {
    std::vector<std::string> items(c.find.begin(), c.find.end());
    // The colours stand after the keyword. The run has already stopped there, so they play no part
    // in the result.
    items.insert(items.end(), {std::string(c.keyword), "color", "1", "2", "3"});
    RunBeforeReport(source, testing::ReportFirst(items));
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.console,
                ::testing::HasSubstr(std::string("\a").append(c.message).append("\r\n")));
    // Nothing reaches the report file after the echo of the instruction before.
    const Lines report = ReportLines();
    ASSERT_FALSE(report.empty());
    // The echo of an instruction follows its own output, so the last line names the instruction
    // that finished before the stop: find, or report where there was no find.
    EXPECT_TRUE(report.back().ends_with(c.find.empty() ? "Instruction:report" : "Instruction:find"))
        << report.back();
  }
}

TEST_F(LineTest, BeforeTheReport) {
  struct Case {
    std::string_view criterion;
    std::string_view keyword;
    bool stops;
  };
  // A colour selection finds no lines before the report; a single line needs the report.
  const Case cases[] = {{"number", "line", true},
                        {"number", "taxi", true},
                        {"color", "line", false},
                        {"color", "taxi", false}};
  const Bytes source = SceneryBuilder().Line(7, {{0, 0}, {10, 0}}, {}).Build();
  for (const Case& c : cases) {
    RunBeforeReport(source, {"find", std::string(c.criterion), "7", std::string(c.keyword)});
    EXPECT_EQ(result.status, c.stops ? 1 : 0) << c.criterion << " " << c.keyword;
    // Comparing the search result with npos gives a yes or no, so the cases that do not stop also
    // prove that the message is absent.
    EXPECT_EQ(result.console.find(
                  "\aREPORT command must preceed any requests for changes or additions\r\n") !=
                  std::string::npos,
              c.stops);
    EXPECT_FALSE(fs.Exists("JOBS.RPT"));
  }
}

// The first check that fails decides the single message: the element must exist, then the colours
// must fit a byte, and only then is the record itself looked at. A failure leaves the record as it
// was and the job goes on to save with status 0.
TEST_F(LineTest, ChecksInOrder) {
  // Line 1 altered in the source, line 2 of 24 bytes, line 3 plain.
  const Bytes source = SceneryBuilder()
                           .Line(7, {{0, 0}, {10, 0}}, {})
                           .Altered()
                           .Raw(kLineClass, RawLine(24))
                           .Line(7, {{0, 0}, {10, 0}}, {})
                           .Build();
  struct Case {
    std::string_view number;
    std::string_view day, dusk, night;
    std::string_view skip;   // also on the console
    std::string_view error;  // report file only
  };
  // Cases with two faults show the order: 4 with 300 reports the missing element, while 1 with 256
  // and 2 with 300 report the colour although those lines are altered or short. With -1 and 300
  // together only the dusk value is named, because the values are checked as day, dusk, night.
  const Case cases[] = {
      {"4", "300", "4", "8", kNoSuchElement, ""},
      {"0", "1", "2", "3", kNoSuchElement, ""},
      {"1", "256", "4", "8", "", "Error: value over 255 or under 0 [ 256 ]"},
      {"3", "12", "-1", "300", "", "Error: value over 255 or under 0 [-1 ]"},
      {"3", "12", "4", "300", "", "Error: value over 255 or under 0 [ 300 ]"},
      {"1", "12", "4", "8", kAlteredElement, ""},
      {"2", "12", "4", "300", "", "Error: value over 255 or under 0 [ 300 ]"},
      {"2", "12", "4", "8", kTooShort, ""},
  };
  for (std::string_view keyword : {"line", "taxi"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(keyword) + " " + std::string(c.number));
      RunJob(source,
             {"find", "number", c.number, "color", c.day, c.dusk, c.night, keyword, "save"});
      ASSERT_EQ(result.status, 0) << result.console;
      const std::string_view line = c.skip.empty() ? c.error : c.skip;
      EXPECT_THAT(LinesBefore(ReportLines(), keyword), ElementsAre(line));
      if (c.skip.empty()) {
        EXPECT_THAT(LinesBefore(ConsoleLines(), keyword), IsEmpty());
      } else {
        EXPECT_THAT(LinesBefore(ConsoleLines(), keyword), ElementsAre(c.skip));
      }
      EXPECT_EQ(Created(), source);
    }
  }
}

TEST_F(LineTest, ColourSelectionReportsEachLine) {
  const Bytes source = SceneryBuilder()
                           .Line(7, {{0, 0}, {10, 0}}, {})
                           .Line(2, {{0, 0}, {10, 0}}, {})
                           .Line(0x27, {{0, 0}, {10, 0}}, {})
                           .Build();
  RunJob(source, {"find", "color", "7", "color", "12", "4", "256", "line", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(LinesBefore(ReportLines(), "line"),
              ElementsAre("Error: value over 255 or under 0 [ 256 ]",
                          "Error: value over 255 or under 0 [ 256 ]"));
  EXPECT_EQ(Created(), source);
}

// The bodies stored reach the temporary file together when save begins: a full disk stops the
// save before it makes a created file, after the report lines of every line changed.
TEST_F(LineTest, FullDiskForTheChangedBodiesStopsTheSave) {
  const std::vector<LinePoint> points = {{0, 0}, {100, 0}, {100, 50}};
  const Bytes source = SceneryBuilder()
                           .Line(0x57, points, {0x41, 0x40})
                           .Line(0x57, points, {0x41, 0x40})
                           .Line(0x57, points, {0x41, 0x40})
                           .Build();
  // Room for one rebuilt body of 69 bytes, not for two.
  fs.LimitSize("vek.xxx", 100);
  // Three bodies of 69 bytes would need 207. The changes are made at line, word 13 of the job, but
  // the notice names save, word 14, where the writing fails.
  RunJob(source, {"find", "color", "7", "color", "12", "4", "8", "line", "save"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ConsoleLines().back(), "Disk full at Ref: 14 (save)");
  const Lines report = ReportLines();
  // Stepping back four lines from the end is valid only if there are that many, so this has to
  // stop the test.
  ASSERT_GE(report.size(), 4u);
  EXPECT_THAT(Lines(report.end() - 4, report.end()),
              ElementsAre("changing line # 1  to day: 12  dusk: 4  nite: 8 ",
                          "changing line # 2  to day: 12  dusk: 4  nite: 8 ",
                          "changing line # 3  to day: 12  dusk: 4  nite: 8 ",
                          " Ref: 13      Instruction:line"));
  EXPECT_FALSE(fs.Exists("B.SCN"));
}

// A line rebuilt by taxi counts as altered from then on, so a later line instruction in the same
// job leaves it alone.
TEST_F(LineTest, ChangedLineCountsAsAltered) {
  // The altered line's index colour comes from byte 24, the 05 of the marker.
  const Bytes source = SceneryBuilder()
                           .Line(7, {{0, 0}, {10, 0}}, {})
                           .Altered()
                           .Line(5, {{0, 0}, {10, 0}}, {})
                           .Build();
  RunJob(source, {"find", "color", "5", "color", "12", "4", "8", "taxi", "find", "number", "2",
                  "line", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(
      LinesBefore(ReportLines(), "taxi"),
      ElementsAre(kAlteredElement,
                  " Executed: taxiway as element type 5   # 2  day: 12  dusk: 4  nite: 8 "));
  EXPECT_THAT(LinesBefore(ReportLines(), "line"), ElementsAre(kAlteredElement));
  EXPECT_THAT(LinesBefore(ConsoleLines(), "line"), ElementsAre(kAlteredElement));
  const Bytes created = Created();
  EXPECT_EQ(Record(created, kLineClass, 1), Record(source, kLineClass, 1));
  EXPECT_EQ(Record(created, kLineClass, 2).size(), 68u);
}

// Finds the shortest body each instruction accepts. The line instruction needs the colour command,
// up to byte 24; taxi also needs two points, up to byte 34, and all four bytes of a further point
// that is announced.
TEST_F(LineTest, ShortBodies) {
  // The record is taken by value and returned, so calls can be nested to set two bytes.
  auto withByte = [](Bytes record, size_t at, uint8_t value) {
    record[at] = value;
    return record;
  };
  struct Case {
    Bytes record;
    std::string_view keyword;
    size_t created;  // 0: skipped as too short
  };
  // A line of 25 bytes grows by 29 to 54. Taxi gives 54 bytes plus 14 for each dot record: 68 or
  // 82. In the last case 0x40 draws no dots but leads on to point 2, and the 0xC0 at byte 40
  // announces point 3 in bytes 41 to 44, one byte more than the record has.
  const Case cases[] = {
      {RawLine(24), "line", 0},
      {RawLine(25), "line", 54},
      {RawLine(34), "taxi", 0},
      {RawLine(35), "taxi", 68},
      {withByte(RawLine(36), 35, 0x00), "taxi", 68},
      // The byte after point 1 announces point 2, which needs bytes 36 to 39.
      {withByte(RawLine(39), 35, 0x41), "taxi", 0},
      {withByte(RawLine(40), 35, 0x41), "taxi", 82},
      {withByte(RawLine(40), 35, 0x40), "taxi", 68},
      {withByte(withByte(RawLine(44), 35, 0x40), 40, 0xC0), "taxi", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.record.size()));
    const Bytes source = SceneryBuilder().Raw(kLineClass, c.record).Build();
    RunJob(source, {"find", "number", "1", "dots", "0", c.keyword, "save"});
    ASSERT_EQ(result.status, 0) << result.console;
    if (c.created == 0) {
      EXPECT_THAT(LinesBefore(ReportLines(), c.keyword), ElementsAre(kTooShort));
      EXPECT_THAT(LinesBefore(ConsoleLines(), c.keyword), ElementsAre(kTooShort));
      EXPECT_EQ(Created(), source);
    } else {
      EXPECT_EQ(Record(Created(), kLineClass, 1).size(), c.created);
    }
  }
}

// A deleted line keeps its number and has an empty body, so it is still found and the answer is
// too short, not a missing element.
TEST_F(LineTest, DeletedLineIsTooShort) {
  const Bytes source = SceneryBuilder().Line(7, {{0, 0}, {10, 0}}, {}).Build();
  RunJob(source, {"delete", "5", "1", "find", "number", "1", "line", "taxi"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(LinesBefore(ReportLines(), "line"), ElementsAre(kTooShort));
  EXPECT_THAT(LinesBefore(ReportLines(), "taxi"), ElementsAre(kTooShort));
}

}  // namespace
}  // namespace vek
