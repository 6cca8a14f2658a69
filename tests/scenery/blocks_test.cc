#include "scenery/blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "testkit/builder.h"
#include "testkit/harness.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;

// Day 12, dusk 4, night 8 over a line of 40 bytes and a polygon and a river of 60: the block
// replaces bytes 23 to 24 (the line's 12 cc) or 23 to 27 (25 E2 02 cc 00), and the rest follows.
TEST(ColourBlockTest, ColoursStandWhereEachFormPutsThem) {
  struct Case {
    int cls;
    size_t length;
    size_t newLength;
    size_t night, dusk, day, dayAgain;
    size_t oldRest;  // where the bytes after the colour command begin in the element
  };
  const Case cases[] = {
      {kLineClass, 40, 69, 36, 48, 53, 53, 25},
      {kPolygonClass, 60, 95, 38, 53, 61, 62, 28},
      {kRiverClass, 60, 95, 38, 53, 61, 62, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const Bytes element = ElementRecord(c.cls, {.colour = 7, .length = c.length});
    Bytes recoloured;
    WriteRecoloured(c.cls, element, {.day = 12, .dusk = 4, .night = 8}, recoloured);
    ASSERT_EQ(recoloured.size(), c.newLength);
    EXPECT_EQ(ReadUnsignedWord(recoloured, kLengthOffset), c.newLength);
    EXPECT_EQ(recoloured[0], kRecordStart);
    EXPECT_EQ(testing::Slice(recoloured, 3, 20), testing::Slice(element, 3, 20));
    EXPECT_EQ(testing::Slice(recoloured, 23, 5),
              Bytes(kAlteredMarker.begin(), kAlteredMarker.end()));
    EXPECT_EQ(recoloured[c.night], 8);
    EXPECT_EQ(recoloured[c.dusk], 4);
    EXPECT_EQ(recoloured[c.day], 12);
    EXPECT_EQ(recoloured[c.dayAgain], 12);
    EXPECT_EQ(testing::Tail(recoloured, c.dayAgain + 1), testing::Tail(element, c.oldRest));

    const std::optional<TimeOfDayColours> read = ReadColourBlock(c.cls, recoloured);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->day, 12);
    EXPECT_EQ(read->dusk, 4);
    EXPECT_EQ(read->night, 8);
    EXPECT_EQ(ColourCommandEnd(c.cls), c.oldRest);
  }
}

// The readers (vek-dump, vek-map) take a block only as this system writes it: the three bytes
// that mark an element altered, then every constant of the groups, whatever the colours.
TEST(ColourBlockTest, ReadOnlyWithEveryConstantInPlace) {
  Bytes line;
  WriteRecoloured(kLineClass, ElementRecord(kLineClass, {.length = 40}),
                  {.day = 1, .dusk = 2, .night = 3}, line);
  Bytes area;
  WriteRecoloured(kPolygonClass, ElementRecord(kPolygonClass, {.length = 60}),
                  {.day = 1, .dusk = 2, .night = 3}, area);
  struct Case {
    const char* what;
    int cls;
    const Bytes& record;
    size_t offset;  // the byte changed
    uint8_t value;
    bool read;
  };
  const Case cases[] = {
      {"line as written", kLineClass, line, 0, 0x3E, true},
      {"line colour 255", kLineClass, line, 53, 0xFF, true},
      {"marker's XX", kLineClass, line, 26, 0x00, true},
      {"marker's length", kLineClass, line, 24, 0x06, false},
      {"night group's word", kLineClass, line, 29, 0x0D, false},
      {"word between the groups", kLineClass, line, 38, 0x12, false},
      {"day command", kLineClass, line, 52, 0x13, false},
      {"area as written", kPolygonClass, area, 0, 0x3E, true},
      {"area's second day byte", kPolygonClass, area, 62, 0x09, true},
      {"area's dusk command", kPolygonClass, area, 51, 0xE3, false},
      {"area's byte after night", kPolygonClass, area, 39, 0x01, false},
      {"the river form of an area", kRiverClass, area, 0, 0x3E, true},
      {"a line's block in a polygon", kPolygonClass, line, 0, 0x3E, false},
      {"a road", kRoadClass, line, 0, 0x3E, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes record = c.record;
    record[c.offset] = c.value;
    EXPECT_EQ(ReadColourBlock(c.cls, record).has_value(), c.read);
  }
  // A block cut short is none.
  EXPECT_FALSE(ReadColourBlock(kLineClass, testing::Slice(line, 0, 53)).has_value());
  EXPECT_TRUE(ReadColourBlock(kLineClass, testing::Slice(line, 0, 54)).has_value());
  EXPECT_FALSE(ReadColourBlock(kPolygonClass, testing::Slice(area, 0, 62)).has_value());
}

// "patch" with new colour 7 on a polygon of 30 bytes: the copy is 35 bytes long with 7 at 31.
TEST(PatchCopyTest, MarkerGoesInFrontOfTheColourCommand) {
  Bytes polygon = ElementRecord(kPolygonClass, {.colour = 3, .length = 30});
  polygon[kAreaColourOffset] = 7;
  Bytes copy;
  WritePatchCopy(polygon, copy);
  ASSERT_EQ(copy.size(), 35u);
  EXPECT_EQ(ReadUnsignedWord(copy, kLengthOffset), 35);
  EXPECT_EQ(testing::Slice(copy, 3, 20), testing::Slice(polygon, 3, 20));
  EXPECT_EQ(testing::Slice(copy, 23, 5), Bytes(kAlteredMarker.begin(), kAlteredMarker.end()));
  EXPECT_EQ(testing::Tail(copy, 28), testing::Tail(polygon, 23));
  EXPECT_EQ(copy[31], 7);
  EXPECT_EQ(PatchCopyColour(copy), 7);
  EXPECT_EQ(PatchCopyColour(testing::Slice(copy, 0, 31)), std::nullopt);
}

TEST(DotRecordTest, SegmentWordsAsStoredAndTheCount) {
  Bytes out = {0xEE};
  AppendDotRecord({1, -2}, {300, 4}, 14, out);
  EXPECT_EQ(out, (Bytes{0xEE, 0x2A, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x2C, 0x01, 0x00, 0x00,
                        0x04, 0x00, 0x0E}));
}

TEST(LinePointTest, PointKAt26Plus5K) {
  Bytes line(40, 0);
  WriteWord(line, 31, -7);
  WriteWord(line, 33, 513);
  const LinePoint point = ReadLinePoint(line, 1);
  EXPECT_EQ(point.first, -7);
  EXPECT_EQ(point.second, 513);
}

}  // namespace
}  // namespace vek
