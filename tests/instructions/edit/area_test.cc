/*
 * Runs whole jobs of "poly", "river", "patch" and "setrange" on small built sceneries and compares
 * the created file, the report and the console with what is expected. The helpers build the
 * expected file from the source: a record is cut out, changed, and spliced back with the size word
 * and chain offsets moved to suit. Most comparisons are of complete files, so a stray change
 * elsewhere fails too. Jobs need "report" before a change and "save" before there is a created
 * file to read; the tests of the state before the report leave both out.
 */
#include "instructions/edit/area.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
using testing::Tail;
using testing::WithLength;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LinesBefore;

// These skip messages are compared as whole lines, so the two leading spaces count. Each goes to
// the report and the console, and after the report the run still ends with status 0.
constexpr std::string_view kNoSuchElement = "  Instruction skipped (no such element)";
constexpr std::string_view kNoSuchObject = "  Instruction skipped (no such object)";
constexpr std::string_view kAlteredElement = "  Instruction skipped (altered element)";
constexpr std::string_view kTooShort = "  Instruction skipped (element too short)";

// The 40 bytes that replace the five-byte colour command at offset 23 of a record, which therefore
// grows by 35. Night is at index 15 of the block, dusk at 30 and day at 38 and 39, so in the
// changed record they are bytes 38, 53 and 61 to 62.
Bytes AreaBlock(uint8_t day, uint8_t dusk, uint8_t night) {
  return {0x0B, 0x05,  0x00, 0x58, 0x58, 0x23, 0x0F, 0x00, 0x8C, 0x02, 0x04, 0x00, 0x25, 0xE2,
          0x02, night, 0x00, 0x0B, 0x17, 0x00, 0x23, 0x0F, 0x00, 0x8C, 0x02, 0x02, 0x00, 0x25,
          0xE2, 0x02,  dusk, 0x00, 0x0B, 0x08, 0x00, 0x25, 0xE2, 0x02, day,  day};
}

// The body is taken by value, so the caller's record keeps its own range and can still serve as
// the unchanged original.
Bytes WithRange(Bytes body, int16_t range) {
  WriteWord(body, kRangeOffset, range);
  return body;
}

// The file with oldLength bytes at `at` in chain cls replaced by body, its size word and the
// chain offsets of the later classes moved by the change in length.
Bytes Spliced(const Bytes& file, int cls, size_t at, size_t oldLength, const Bytes& body) {
  Bytes out = Join({Slice(file, 0, at), body, Tail(file, at + oldLength)});
  // Signed, because the new body may be shorter than the old one; an equal length gives 0 and
  // leaves the size word and offsets as they were.
  const int32_t delta = static_cast<int32_t>(body.size()) - static_cast<int32_t>(oldLength);
  WriteWord(out, kSizeWordOffset, ReadUnsignedWord(out, kSizeWordOffset) + delta);
  // The chain cls itself starts before the splice, so its own offset stays. Only the classes after
  // it move.
  for (int m = cls + 1; m <= kClassCount; ++m) {
    WriteWord(out, ChainOffsetField(m), ReadUnsignedWord(out, ChainOffsetField(m)) + delta);
  }
  return out;
}

// The old length is read from the record in the file, so body may have another length, as after
// "poly". Its own length word must already be right, since nothing here sets it.
Bytes Replaced(const Bytes& file, int cls, int number, const Bytes& body) {
  const size_t at = RecordOffset(file, cls, number);
  return Spliced(file, cls, at, ReadUnsignedWord(file, at + kLengthOffset), body);
}

// The offset of record count + 1 is that of the chain's terminator, so the body goes in just
// before it with nothing removed. count must be the number of records now in the chain; 0 works
// for an empty one.
Bytes Appended(const Bytes& file, int cls, int count, const Bytes& body) {
  return Spliced(file, cls, RecordOffset(file, cls, count + 1), 0, body);
}

// A polygon or river record of the given length; its colour command needs 28 bytes.
Bytes RawArea(int cls, uint8_t colour, size_t length) {
  Bytes record = ElementRecord(cls, {.colour = colour});
  // Cuts the record short or fills it up with 0xEE; WithLength then makes the length word agree
  // with the new size. A length of 26 cuts off the colour byte, which is byte 26.
  record.resize(length, 0xEE);
  return WithLength(record);
}

// The gate copy "patch" makes of a polygon: the marker before the colour command, new colour.
Bytes PatchCopy(const Bytes& polygon, uint8_t colour) {
  Bytes recoloured = polygon;
  // Recoloured before the five bytes go in at offset 23; in the copy the colour byte is at 26 + 5
  // = 31. The range is copied as it stands in the polygon passed in.
  recoloured[26] = colour;
  Bytes copy =
      Join({Slice(recoloured, 0, 23), {0x0B, 0x05, 0x00, 0x58, 0x58}, Tail(recoloured, 23)});
  WriteWord(copy, kLengthOffset, static_cast<int32_t>(polygon.size() + 5));
  return copy;
}

using AreaTest = testing::JobTest;

// Only polygon 2 has colour 3 among the polygons. The river of the same colour must stay as it is,
// which the comparison of the whole file checks.
TEST_F(AreaTest, PolygonGetsTimeOfDayColours) {
  const Bytes source = SceneryBuilder().Polygon(5).Polygon(3, 128, 60).River(3).Gate().Build();
  const Bytes old = Record(source, kPolygonClass, 2);
  RunJob(source, {"find", "color", "3", "color", "12", "4", "8", "poly", "save"});
  ASSERT_EQ(result.status, 0) << result.console;

  EXPECT_THAT(LinesBefore(ReportLines(), "poly"), IsEmpty());
  // Bytes 23 to 27, the old colour command, give way to the 40-byte block: 60 - 5 + 40 = 95. What
  // followed the command is kept from byte 28 on.
  const Bytes body = WithLength(Join({Slice(old, 0, 23), AreaBlock(12, 4, 8), Tail(old, 28)}));
  ASSERT_EQ(body.size(), 95u);
  EXPECT_EQ(body[61], 12);
  EXPECT_EQ(body[62], 12);
  EXPECT_EQ(Created(), Replaced(source, kPolygonClass, 2, body));
}

// "find range 10" takes rivers whose source range is above 10, so rivers 2 (11) and 3 (200) are
// selected while river 1 at exactly 10 and river 4 at -5 are not. River 5 is raised to 50 and
// river 2 lowered to 0 before "river" runs, and neither changes the selection.
TEST_F(AreaTest, RiverRangeSelection) {
  const Bytes source = SceneryBuilder()
                           .River(4, 10)
                           .River(1, 11)
                           .River(12, 200)
                           .Altered()
                           .River(2, -5)
                           .River(6, 10)
                           .Line(0, {{0, 0}, {10, 0}}, {})
                           .Build();
  // Ranges are judged as the source holds them, colours come from the run's colour table.
  RunJob(source,
         {"map", "1",    "7",     "9",  "setrange", "3",    "5",      "50", "setrange", "3",   "2",
          "0",   "find", "range", "10", "river",    "find", "number", "1",  "line",     "save"});
  ASSERT_EQ(result.status, 0) << result.console;

  EXPECT_THAT(LinesBefore(ReportLines(), "river"), ElementsAre(kAlteredElement));
  // River 3 was selected last and skipped: its index colour is the low four bits of byte 26,
  // 0x58 of the marker, so 8, with dusk 10 and night 0 from row 8.
  EXPECT_THAT(LinesBefore(ReportLines(), "line"),
              ElementsAre("changing line # 1  to day: 8  dusk: 10  nite: 0 "));

  const Bytes created = Created();
  const Bytes river2 = WithRange(Record(source, kRiverClass, 2), 0);
  // Day is the river's own index colour 1; dusk 7 and night 9 come from row 1, which "map" set.
  // The range 0 written earlier by "setrange" survives the recolouring.
  EXPECT_EQ(Record(created, kRiverClass, 2),
            WithLength(Join({Slice(river2, 0, 23), AreaBlock(1, 7, 9), Tail(river2, 28)})));
  EXPECT_EQ(Record(created, kRiverClass, 5), WithRange(Record(source, kRiverClass, 5), 50));
  for (int n : {1, 3, 4}) {
    EXPECT_EQ(Record(created, kRiverClass, n), Record(source, kRiverClass, n)) << n;
  }
}

// "colour" is not accepted for "color", and "size" is no criterion for these two instructions. The
// empty word stands for a job without any "find", which stops in the same way.
TEST_F(AreaTest, SelectionWordsThatStopTheRun) {
  const Bytes source = SceneryBuilder().Polygon(3).River(3).Build();
  for (std::string_view keyword : {"river", "poly"}) {
    for (std::string_view word : {"size", "colour", ""}) {
      std::vector<std::string> items;
      if (!word.empty()) items = {"find", std::string(word), "3"};
      items.emplace_back(keyword);
      RunBeforeReport(source, testing::ReportFirst(items));
      EXPECT_EQ(result.status, 1) << keyword << " " << word;
      EXPECT_THAT(result.console,
                  ::testing::HasSubstr("\aNo valid option found for find criterion\r\n"));
      // The instruction that stops the run is not echoed in the report, so the last line is the
      // echo of the one before it: "find", or "report" when there was no "find".
      EXPECT_TRUE(
          ReportLines().back().ends_with(word.empty() ? "Instruction:report" : "Instruction:find"));
    }
  }
}

// "number" goes straight for its element, even for -1, and so runs into the missing report.
// "color" and "range" have no elements to pick from yet, so nothing is tried and the run goes on.
TEST_F(AreaTest, BeforeTheReport) {
  struct Case {
    std::string_view criterion;
    bool stops;
  };
  // The report is needed at the first element a selection tries to change.
  const Case cases[] = {{"number", true}, {"color", false}, {"range", false}};
  const Bytes source = SceneryBuilder().Polygon(3).River(3).Build();
  for (std::string_view keyword : {"river", "poly"}) {
    for (const Case& c : cases) {
      RunBeforeReport(source, {"find", std::string(c.criterion), "-1", std::string(keyword)});
      EXPECT_EQ(result.status, c.stops ? 1 : 0) << keyword << " " << c.criterion;
      EXPECT_EQ(result.console.find(
                    "\aREPORT command must preceed any requests for changes or additions\r\n") !=
                    std::string::npos,
                c.stops);
    }
  }
}

// Most cases break more than one rule, or sit at a limit, to show which check wins. The element
// must exist first, then day, dusk and night are checked in that order and only the first bad one
// is named, and an altered element is noticed after the colours.
TEST_F(AreaTest, ChecksInOrder) {
  struct Case {
    std::string_view number;
    std::string_view day, dusk, night;
    std::string_view skip;   // also on the console
    std::string_view error;  // report file only
    size_t stored;           // length of the stored body, 0 for none
  };
  // Element 1 altered in the source, element 2 of 27 bytes, element 3 of 28.
  const Case cases[] = {
      {"4", "300", "4", "8", kNoSuchElement, "", 0},
      {"0", "1", "2", "3", kNoSuchElement, "", 0},
      {"1", "-1", "4", "8", "", "Error: value over 255 or under 0 [-1 ]", 0},
      {"3", "12", "256", "300", "", "Error: value over 255 or under 0 [ 256 ]", 0},
      {"3", "12", "4", "300", "", "Error: value over 255 or under 0 [ 300 ]", 0},
      {"1", "12", "4", "8", kAlteredElement, "", 0},
      {"2", "12", "4", "8", kTooShort, "", 0},
      {"3", "12", "4", "8", "", "", 63},
  };
  for (int cls : {kPolygonClass, kRiverClass}) {
    const Bytes source = SceneryBuilder()
                             .Element(cls, {.colour = 3})
                             .Altered()
                             .Raw(cls, RawArea(cls, 3, 27))
                             .Element(cls, {.colour = 3})
                             .Build();
    // The same cases run for both classes, since the two instructions must check alike and differ
    // only in the chain they work on.
    const std::string_view keyword = cls == kPolygonClass ? "poly" : "river";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(keyword) + " " + std::string(c.number));
      RunJob(source,
             {"find", "number", c.number, "color", c.day, c.dusk, c.night, keyword, "save"});
      ASSERT_EQ(result.status, 0) << result.console;
      const Lines report = LinesBefore(ReportLines(), keyword);
      const Lines console = LinesBefore(ConsoleLines(), keyword);
      if (!c.skip.empty()) {
        EXPECT_THAT(report, ElementsAre(c.skip));
        EXPECT_THAT(console, ElementsAre(c.skip));
      } else {
        // A bad colour is told to the report file alone, unlike a skip, so the console must show
        // nothing for it.
        EXPECT_THAT(console, IsEmpty());
        EXPECT_THAT(report, c.error.empty() ? Lines{} : Lines{std::string(c.error)});
      }
      if (c.stored == 0) {
        EXPECT_EQ(Created(), source);
      } else {
        // Element 3 is the shortest that can be changed: 28 bytes hold just the colour command,
        // and 28 - 5 + 40 = 63.
        EXPECT_EQ(Record(Created(), cls, 3).size(), c.stored);
      }
    }
  }
}

// The third polygon's colour byte is 0x13, whose low four bits are 3, so "find color 3" selects it
// along with the first.
TEST_F(AreaTest, ColourErrorsForEachSelectedElement) {
  const Bytes source = SceneryBuilder().Polygon(3).Polygon(5).Polygon(0x13).Build();
  const std::string error = "Error: value over 255 or under 0 [ 300 ]";
  RunJob(source, {"find", "color", "3", "color", "12", "4", "300", "poly", "save"});
  // One error for each of the two selected polygons: the colours are checked again for every
  // element, not once for the instruction.
  EXPECT_THAT(LinesBefore(ReportLines(), "poly"), ElementsAre(error, error));
  EXPECT_EQ(Created(), source);

  // A colour table row set to 300 fails the same way under the range selection.
  RunJob(source, {"map", "5", "300", "0", "find", "range", "0", "poly", "save"});
  EXPECT_THAT(LinesBefore(ReportLines(), "poly"), ElementsAre(error));
  // Only polygon 2 has index colour 5 and so draws on the row with 300. Its error leaves that one
  // polygon unchanged, while polygon 1 is still recoloured from its own row.
  EXPECT_EQ(Record(Created(), kPolygonClass, 1).size(), 63u);
  EXPECT_EQ(Record(Created(), kPolygonClass, 2), Record(source, kPolygonClass, 2));

  // Index colours are 0 to 15.
  RunJob(source, {"find", "color", "19", "color", "12", "4", "8", "poly", "save"});
  // 0x13 is 19 in decimal, yet no polygon is found, because the selection compares the four-bit
  // index colour and not the whole byte.
  EXPECT_THAT(LinesBefore(ReportLines(), "poly"), IsEmpty());
  EXPECT_EQ(Created(), source);
}

// Polygon 1 is exported and imported again as polygon 3 with the same bytes. "find color 0" must
// reach the import and leave the original, which is still indexed with colour 3.
TEST_F(AreaTest, ColourZeroSelectsImportedPolygons) {
  const Bytes source = SceneryBuilder().Polygon(3).Polygon(5).Build();
  RunJob(source, {"export", "P.EXP", "2", "1", "import", "P.EXP", "2", "find", "color", "0",
                  "color", "12", "4", "8", "poly", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  // The added polygon has index colour 0 whatever its colour byte holds.
  const Bytes old = Record(source, kPolygonClass, 1);
  const Bytes body = WithLength(Join({Slice(old, 0, 23), AreaBlock(12, 4, 8), Tail(old, 28)}));
  EXPECT_EQ(Created(), Appended(source, kPolygonClass, 2, body));
}

// Deleting does not renumber during the run: number 1 goes on meaning the deleted element, which
// is there but too short to change. The numbers close up only in the created file.
TEST_F(AreaTest, DeletedElementsAreTooShort) {
  const Bytes source = SceneryBuilder().Polygon(3).Polygon(3).River(3).Build();
  ScriptedConsole console;
  console.answers = {"y"};
  // The harness function is called directly so that the scripted console can be passed; the
  // outcome goes into the fixture's result, which the checks below read.
  result = testing::RunJob(
      fs, source,
      testing::ReportFirst({"delete", "2",     "1", "delete", "3", "1",    "find",  "number",
                            "1",      "color", "1", "2",      "3", "poly", "river", "setrange",
                            "2",      "1",     "0", "patch",  "3", "7",    "save"}),
      &console);
  ASSERT_EQ(result.status, 0) << result.console;
  for (std::string_view keyword : {"poly", "river", "setrange"}) {
    EXPECT_THAT(LinesBefore(ReportLines(), keyword), ElementsAre(kTooShort)) << keyword;
  }
  // The deleted polygon still has index colour 3: it is skipped, polygon 2 is copied.
  EXPECT_THAT(LinesBefore(ReportLines(), "patch"), ElementsAre(kTooShort));
  const Bytes created = Created();
  const Bytes polygon2 = Record(source, kPolygonClass, 2);
  // With polygon 1 gone, the source's polygon 2 is the first in the created file, and its range is
  // 0 because "patch" copied it.
  EXPECT_EQ(Record(created, kPolygonClass, 1), WithRange(polygon2, 0));
  EXPECT_EQ(Record(created, kGateClass, 1), PatchCopy(polygon2, 7));
}

using PatchTest = AreaTest;
using SetRangeTest = AreaTest;

// Ten polygons, 4 and 9 of colour 3, and five gates, as in the worked example.
Bytes PatchScenery() {
  SceneryBuilder builder;
  const uint8_t colours[] = {5, 1, 5, 3, 2, 4, 0, 5, 3, 6};
  for (int i = 0; i < 10; ++i) {
    // i counts from 0 and polygons from 1, so i == 3 is polygon 4 with 40 bytes and i == 8 is
    // polygon 9 with 33. Ranges run from 100 to 109, so a copy taken from the wrong polygon shows.
    builder.Polygon(colours[i], static_cast<int16_t>(100 + i), i == 3 ? 40 : i == 8 ? 33 : 0);
  }
  for (int i = 0; i < 5; ++i) builder.Gate();
  return builder.Building().Build();
}

TEST_F(PatchTest, CopiesPolygonsToGates) {
  const Bytes source = PatchScenery();
  RunJob(source, {"patch", "3", "7", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(LinesBefore(ReportLines(), "patch"), IsEmpty());

  const Bytes polygon4 = Record(source, kPolygonClass, 4);
  const Bytes polygon9 = Record(source, kPolygonClass, 9);
  const Bytes gate6 = PatchCopy(polygon4, 7);
  const Bytes gate7 = PatchCopy(polygon9, 7);
  // Each copy is five bytes longer than its polygon: 40 + 5 = 45 and 33 + 5 = 38.
  ASSERT_EQ(gate6.size(), 45u);
  ASSERT_EQ(gate7.size(), 38u);
  EXPECT_EQ(gate6[31], 7);
  EXPECT_EQ(gate7[31], 7);

  // The polygons stay in place with range 0, while the copies keep the old ranges 103 and 108. The
  // copies follow the five existing gates in polygon order, as gates 6 and 7.
  Bytes expected = Replaced(source, kPolygonClass, 4, WithRange(polygon4, 0));
  expected = Replaced(expected, kPolygonClass, 9, WithRange(polygon9, 0));
  expected = Appended(expected, kGateClass, 5, Join({gate6, gate7}));
  EXPECT_EQ(Created(), expected);
}

// The first "patch" makes gates 6 and 7, so the second must add 8 and 9 and not replace them.
TEST_F(PatchTest, TwiceCopiesAgain) {
  const Bytes source = PatchScenery();
  RunJob(source, {"patch", "3", "7", "patch", "3", "9", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  // The index still says colour 3; the second copies are taken from the polygons with range 0.
  const Bytes created = Created();
  EXPECT_EQ(Record(created, kGateClass, 8),
            PatchCopy(WithRange(Record(source, kPolygonClass, 4), 0), 9));
  EXPECT_EQ(Record(created, kGateClass, 9),
            PatchCopy(WithRange(Record(source, kPolygonClass, 9), 0), 9));
  // The place of a tenth gate holds the chain's terminator, so exactly two copies were added each
  // time.
  EXPECT_EQ(created[RecordOffset(created, kGateClass, 10)], kTerminator);
}

// The old colour is checked before the new one, so 256 is named and not 400. The check is made
// once, before any polygon: two polygons have colour 3, yet 300 as the new colour gives a single
// error line.
TEST_F(PatchTest, ColourErrors) {
  struct Case {
    std::string_view oldColour, newColour, error;
  };
  const Case cases[] = {
      {"3", "300", "Error: value over 255 or under 0 [ 300 ]"},
      {"300", "7", "Error: value over 255 or under 0 [ 300 ]"},
      {"256", "400", "Error: value over 255 or under 0 [ 256 ]"},
      {"-1", "7", "Error: value over 255 or under 0 [-1 ]"},
  };
  const Bytes source = PatchScenery();
  for (const Case& c : cases) {
    RunJob(source, {"patch", c.oldColour, c.newColour, "save"});
    ASSERT_EQ(result.status, 0) << result.console;
    EXPECT_THAT(LinesBefore(ReportLines(), "patch"), ElementsAre(c.error));
    EXPECT_THAT(LinesBefore(ConsoleLines(), "patch"), IsEmpty());
    EXPECT_EQ(Created(), source);
  }
}

TEST_F(PatchTest, BeforeTheReport) {
  RunBeforeReport(PatchScenery(), {"patch", "3", "7"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.console,
              ::testing::HasSubstr(
                  "\aREPORT command must preceed any requests for changes or additions\r\n"));
}

// 27 bytes are enough here, as byte 26 is then the last one, although "poly" needs 28. Only the
// 26-byte polygon is skipped, and the ones after it are still copied.
TEST_F(PatchTest, SkipsShortPolygons) {
  // The 26-byte polygon has no colour byte of its own: the report reads byte 26 from the next
  // record's start 0x3E, so its index colour is 14, as the two after it have.
  const Bytes source = SceneryBuilder()
                           .Raw(kPolygonClass, RawArea(kPolygonClass, 14, 26))
                           .Polygon(14)
                           .Raw(kPolygonClass, RawArea(kPolygonClass, 14, 27))
                           .Build();
  RunJob(source, {"patch", "14", "7", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(LinesBefore(ReportLines(), "patch"), ElementsAre(kTooShort));
  EXPECT_THAT(LinesBefore(ConsoleLines(), "patch"), ElementsAre(kTooShort));

  const Bytes polygon2 = Record(source, kPolygonClass, 2);
  const Bytes polygon3 = Record(source, kPolygonClass, 3);
  Bytes expected = Replaced(source, kPolygonClass, 2, WithRange(polygon2, 0));
  expected = Replaced(expected, kPolygonClass, 3, WithRange(polygon3, 0));
  // The source has no gates, so the copies start the chain, and its terminator moves behind them.
  expected =
      Appended(expected, kGateClass, 0, Join({PatchCopy(polygon2, 7), PatchCopy(polygon3, 7)}));
  EXPECT_EQ(Created(), expected);
}

// The value is checked first, so 40000 gives the value error even for class 0. The class comes
// next: class 10 with number 0 is reported as no such object, not as no such element.
TEST_F(SetRangeTest, LimitsAndChecks) {
  struct Case {
    std::string_view cls, number, value;
    std::string_view skip;   // also on the console
    std::string_view error;  // report file only
    int32_t range;           // the word written, when neither
  };
  // Halves round to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. Both ends of the
  // signed 16-bit range are accepted and one step beyond either is an error.
  const Case cases[] = {
      {"2", "1", "40000", "", "Error: value over 32767 or under -32768 [ 40000 ]", 0},
      {"2", "1", "-32769", "", "Error: value over 32767 or under -32768 [-32769 ]", 0},
      {"0", "0", "40000", "", "Error: value over 32767 or under -32768 [ 40000 ]", 0},
      {"2", "2", "-32768", "", "", -32768},
      {"2", "1", "32767", "", "", 32767},
      {"2", "1", "12.5", "", "", 12},
      {"2", "1", "13.5", "", "", 14},
      {"0", "1", "5", kNoSuchObject, "", 0},
      {"10", "0", "5", kNoSuchObject, "", 0},
      {"2", "0", "5", kNoSuchElement, "", 0},
      {"2", "3", "5", kNoSuchElement, "", 0},
      {"4", "1", "5", kTooShort, "", 0},
  };
  // Two polygons and a road of 8 bytes, too short for a range word.
  const Bytes source =
      SceneryBuilder().Polygon(3).Polygon(4).Raw(kRoadClass, {0x3E, 8, 0, 1, 2, 3, 4, 5}).Build();
  // Each case runs on the same unchanged source, so no range written by one case can reach the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::string(c.number) + " " + std::string(c.value));
    RunJob(source, {"setrange", c.cls, c.number, c.value, "save"});
    ASSERT_EQ(result.status, 0) << result.console;
    const Lines report = LinesBefore(ReportLines(), "setrange");
    const Lines console = LinesBefore(ConsoleLines(), "setrange");
    if (!c.skip.empty()) {
      EXPECT_THAT(report, ElementsAre(c.skip));
      EXPECT_THAT(console, ElementsAre(c.skip));
      EXPECT_EQ(Created(), source);
    } else if (!c.error.empty()) {
      EXPECT_THAT(report, ElementsAre(c.error));
      EXPECT_THAT(console, IsEmpty());
      EXPECT_EQ(Created(), source);
    } else {
      EXPECT_THAT(report, IsEmpty());
      // Cases that get here name polygon 1 or 2 only; the other numbers end in a skip or an error
      // above.
      const int number = c.number == "1" ? 1 : 2;
      const Bytes old = Record(source, kPolygonClass, number);
      EXPECT_EQ(Created(), Replaced(source, kPolygonClass, number,
                                    WithRange(old, static_cast<int16_t>(c.range))));
    }
  }
}

// "setrange" must work on the body "poly" has already changed, not on the source record, or the
// new colours would be lost on saving.
TEST_F(SetRangeTest, KeepsTheAreaColours) {
  const Bytes source = SceneryBuilder().Polygon(3).Gate().Build();
  RunJob(source, {"find", "number", "1", "color", "12", "4", "8", "poly", "setrange", "2", "1",
                  "-2", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  const Bytes old = WithRange(Record(source, kPolygonClass, 1), -2);
  const Bytes body = WithLength(Join({Slice(old, 0, 23), AreaBlock(12, 4, 8), Tail(old, 28)}));
  // The range word is at bytes 7 and 8, low byte first, so -2 is stored as FE FF. A record
  // therefore needs at least 9 bytes to have one.
  ASSERT_EQ(Slice(body, 7, 2), (Bytes{0xFE, 0xFF}));
  EXPECT_EQ(Created(), Replaced(source, kPolygonClass, 1, body));
}

// Polygon 1 is in the source, but before the report it counts as no such element, because the
// elements are not known yet.
TEST_F(SetRangeTest, BeforeTheReport) {
  const Bytes source = SceneryBuilder().Polygon(3).Build();
  // The skip message reaches the console; the report file it goes to next is not open yet.
  RunBeforeReport(source, {"setrange", "2", "1", "5"});
  EXPECT_EQ(result.status, 1);
  Lines console = ConsoleLines();
  ASSERT_GE(console.size(), 3u);
  EXPECT_THAT(Lines(console.end() - 3, console.end()),
              ElementsAre(kNoSuchElement, "", "Bad file name or number at Ref: 5 (setrange)"));

  // The value error belongs to the report file alone. With no report file open the run stops at
  // the same reference, and the console shows only the stop message.
  RunBeforeReport(source, {"setrange", "2", "1", "40000"});
  EXPECT_EQ(result.status, 1);
  console = ConsoleLines();
  ASSERT_GE(console.size(), 2u);
  EXPECT_THAT(Lines(console.end() - 2, console.end()),
              ElementsAre("", "Bad file name or number at Ref: 5 (setrange)"));
  EXPECT_EQ(console[console.size() - 3].find("Error"), std::string::npos);
}

}  // namespace
}  // namespace vek
