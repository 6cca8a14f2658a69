/*
 * Checks byte by byte what the test file builder lays out. A test chains element calls, Build
 * turns them into one byte vector, and slices of it are compared with the expected bytes. Records
 * are grouped by class number whatever the order of the calls, and a terminator byte closes each
 * chain. Words are little-endian, coordinates are stored relative to 16384, and record bytes
 * without a value carry a filler that depends on the offset.
 */
#include "testkit/builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/harness.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Slice;

// The calls come as line, polygon, ILS, yet the file holds them as classes 1, 2 and 5, and the
// header's chain offsets must agree: the line starts at 138, after the terminators of chains 2, 3
// and 4.
TEST(BuilderTest, LaysOutHeaderAndChains) {
  const Bytes file = SceneryBuilder()
                         .Centre(16400.0, 16500.0)
                         .Line(0x57, {{0, 0}, {100, 0}, {100, 50}}, {0x41, 0x00})
                         .Polygon(3, 128, 60)
                         .Ils("110.30", 16401.5, 16502.0, 810)
                         .Build();
  // Header of 50; ILS 50..73, "y" 74; polygon 75..134, "y" 135; empty chains 3 and 4; line of
  // 26 + 3 * 5 - 1 = 40 bytes at 138, "y" 178; empty chains 6 to 9 at 179 to 182.
  ASSERT_EQ(file.size(), 183u);
  EXPECT_EQ(ReadUnsignedWord(file, kSizeWordOffset), 183);
  const uint16_t chains[] = {50, 75, 136, 137, 138, 179, 180, 181, 182};
  for (int cls = 1; cls <= kClassCount; ++cls) {
    EXPECT_EQ(ReadUnsignedWord(file, ChainOffsetField(cls)), chains[cls - 1]) << cls;
  }
  for (size_t terminator : {74, 135, 136, 137, 178, 179, 180, 181, 182}) {
    EXPECT_EQ(file[terminator], kTerminator) << terminator;
  }
  // A coordinate is a word with the fraction in 65536ths, then a word with the whole part less
  // 16384: 16400.0 gives 0 and 16 (0x10), 16500.0 gives 0 and 116 (0x74).
  EXPECT_EQ(Slice(file, 26, 8), (Bytes{0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x74, 0x00}));
  EXPECT_EQ(Slice(file, 2, 6), (Bytes{0x82, 0x83, 0x84, 0x85, 0x86, 0x87}));

  // 16401.5 gives the fraction 0x8000 and the whole part 0x11. The frequency 110.30 keeps its last
  // four digits as packed decimals, low byte first: 0x30, 0x10. 810 is 0x032A.
  EXPECT_EQ(Slice(file, 50, 24),
            (Bytes{0x3E, 24,   0,    0xA3, 0xA4, 0xA5, 0xA6, 128,  0,    'O',  0x30, 0x10,
                   0x00, 0x80, 0x11, 0x00, 0x00, 0x00, 0x76, 0x00, 0x2A, 0x03, 0xA6, 0xA7}));

  const Bytes polygon = Slice(file, 75, 60);
  EXPECT_EQ(Slice(polygon, 0, 10), (Bytes{0x3E, 60, 0, 0xA3, 0xA4, 0xA5, 0xA6, 128, 0, 0}));
  EXPECT_EQ(Slice(polygon, 11, 4), (Bytes{0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(Slice(polygon, 19, 4), (Bytes{0x00, 0x00, 0x74, 0x00}));
  EXPECT_EQ(Slice(polygon, 23, 5), (Bytes{0x25, 0xE2, 0x02, 0x03, 0x00}));
  EXPECT_EQ(polygon[59], 0xAB);

  const Bytes line = Slice(file, 138, 40);
  EXPECT_EQ(Slice(line, 0, 3), (Bytes{0x3E, 40, 0}));
  // From offset 26 each point is two words, with a flag byte between one point and the next; the
  // last point here has none, hence the minus 1 in the length.
  EXPECT_EQ(Slice(line, 23, 17),
            (Bytes{0x12, 0x57, 0xA9, 0, 0, 0, 0, 0x41, 100, 0, 0, 0, 0x00, 100, 0, 50, 0}));
}

TEST(BuilderTest, LinePointFlags) {
  // Four points and four flags: the last flag follows the last point.
  const Bytes file = SceneryBuilder()
                         .HeaderLength(34)
                         .Line(7, {{1, 2}, {-1, 300}, {5, 6}, {7, 8}}, {0x40, 0xC0, 0x41, 0x00})
                         .Build();
  // With as many flags as points nothing is taken off: 26 + 4 * 5 = 46 bytes.
  const Bytes line = Slice(file, 38, 46);  // after the four empty chains
  EXPECT_EQ(ReadUnsignedWord(line, 1), 46);
  EXPECT_EQ(Slice(line, 26, 20), (Bytes{1, 0, 2, 0, 0x40, 0xFF, 0xFF, 0x2C, 0x01, 0xC0,
                                        5, 0, 6, 0, 0x41, 7,    0,    8,    0,    0x00}));
  // Missing flags between points are plain continuations.
  const Bytes plain = SceneryBuilder().HeaderLength(34).Line(7, {{1, 2}, {3, 4}}, {}).Build();
  // 26 + 2 * 5 - 1 = 35; the flag filled in follows the first point's four bytes, at 30.
  EXPECT_EQ(ReadUnsignedWord(plain, 38 + 1), 35);
  EXPECT_EQ(plain[38 + 30], kPlainNext);
}

TEST(BuilderTest, NavaidForms) {
  const Bytes file = SceneryBuilder()
                         .HeaderLength(34)
                         .Vor("113.90", 16400.75, 16500.25, 200)
                         .Ndb("350", 16384.0, 16383.5)
                         .Build();
  // Integer words: east 16400 -> 16 (10 00), north 16500 -> 116 (74 00); 16383.5 -> FF FF.
  EXPECT_EQ(Slice(file, 34, 20), (Bytes{0x3E, 20,   0, 0x74, 0,    0x10, 0, 200, 0,    29,
                                        0x90, 0x13, 0, 0,    0x10, 0,    0, 0,   0x74, 0}));
  // The whole part is rounded down, not towards zero: 16383.5 lies 0.5 below 16384 and becomes -1.
  // The fraction words stay 0 in both records.
  EXPECT_EQ(Slice(file, 54, 20), (Bytes{0x3E, 20,   0, 0xFF, 0xFF, 0, 0, 128, 0,    5,
                                        0x50, 0x03, 0, 0,    0,    0, 0, 0,   0xFF, 0xFF}));
}

TEST(BuilderTest, AlteredForms) {
  const Bytes file = SceneryBuilder()
                         .HeaderLength(34)
                         .Vor("121.75", 16400.25, 16500.75, 64)
                         .Altered()
                         .Polygon(3, 100, 60)
                         .Altered()
                         .Element(kGateClass, {.colour = 7})
                         .At(16385.5, 16383.25)
                         .Altered()
                         .Build();
  const size_t navaid = 34;
  // Three blocks follow the first nine bytes, each with its own length word: 14 bytes at 9, 5 at
  // 23 and 17 at 28, which ends at 45, the record's length.
  const Bytes com = {0x3E, 45,   0,   0x74, 0,    0x10, 0,   64,   0,    0x0B, 0x0E, 0x00,
                     ' ',  ' ',  ' ', ' ',  ' ',  ' ',  ' ', ' ',  ' ',  ' ',  ' ',  0x0B,
                     0x05, 0x00, 'X', 'X',  0x1E, 17,   0,   0x75, 0x21, 0,    0,    0,
                     0,    30,   55,  82,   60,   ' ',  ' ', ' ',  0};
  EXPECT_EQ(Slice(file, navaid, 45), com);

  const size_t polygon = ReadUnsignedWord(file, ChainOffsetField(kPolygonClass));
  ASSERT_EQ(polygon, navaid + 45 + 1);
  EXPECT_EQ(ReadUnsignedWord(file, polygon + 1), 60);
  EXPECT_EQ(Slice(file, polygon + 23, 10),
            (Bytes{0x0B, 0x05, 0x00, 0x58, 0x58, 0x25, 0xE2, 0x02, 0x03, 0x00}));
  // The five bytes put in at 23 push the rest back while the length stays 60, so the filler of
  // offset 54 now stands at 59.
  EXPECT_EQ(file[polygon + 59], RecordFillerByte(54));

  // The gate is a polygon copy: position at 11 and 19, colour at 31.
  const size_t gate = ReadUnsignedWord(file, ChainOffsetField(kGateClass));
  EXPECT_EQ(ReadUnsignedWord(file, gate + 1), 33);
  EXPECT_EQ(Slice(file, gate + 11, 4), (Bytes{0x00, 0x80, 0x01, 0x00}));
  // 16383.25 is -0.75 from 16384, stored as the whole part -1 and the fraction 0.25 (0x4000).
  EXPECT_EQ(Slice(file, gate + 19, 4), (Bytes{0x00, 0x40, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(file, gate + 23, 3), (Bytes{0x0B, 0x05, 0x00}));
  EXPECT_EQ(file[gate + 31], 7);
}

TEST(BuilderTest, HeaderBytesAndDamage) {
  // Of the three bytes set at 38 the third would fall outside the header of 40 and is dropped, so
  // offset 40 still holds chain 1's terminator. The raw length word 2 and the chain offset 0xFFF0
  // are written as given; neither moves a chain.
  const Bytes file = SceneryBuilder()
                         .HeaderLength(40)
                         .HeaderBytes(2, {1, 2, 3, 4, 5, 6})
                         .HeaderBytes(38, {0xEE, 0xEF, 0xF0})
                         .Raw(kRoadClass, {0x3E, 0x02, 0x00})
                         .ChainOffset(kBuildingClass, 0xFFF0)
                         .Trailing({0x55, 0x66})
                         .Build();
  // 40 + 9 terminators + 3 raw bytes; the trailing bytes are not counted in the size word.
  ASSERT_EQ(file.size(), 54u);
  EXPECT_EQ(ReadUnsignedWord(file, 0), 52);
  EXPECT_EQ(Slice(file, 0, 8), (Bytes{52, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Slice(file, 34, 7), (Bytes{0x82, 0x83, 0x84, 0x85, 0xEE, 0xEF, kTerminator}));
  EXPECT_EQ(ReadUnsignedWord(file, ChainOffsetField(kRoadClass)), 43);
  EXPECT_EQ(Slice(file, 43, 4), (Bytes{0x3E, 0x02, 0x00, kTerminator}));
  EXPECT_EQ(ReadUnsignedWord(file, ChainOffsetField(kBuildingClass)), 0xFFF0);
  EXPECT_EQ(Slice(file, 51, 3), (Bytes{kTerminator, 0x55, 0x66}));

  EXPECT_EQ(SceneryBuilder().Truncate(45).Build().size(), 45u);
}

TEST(BuilderTest, LibraryObject) {
  const Bytes record = ElementRecord(kBuildingClass, {.range = 50, .length = 32});
  ASSERT_EQ(record.size(), 32u);
  EXPECT_EQ(Slice(record, 19, 4), Bytes(4, 0));  // position 16384, 16384
  EXPECT_EQ(Slice(record, 27, 4), Bytes(4, 0));
  EXPECT_EQ(Slice(record, 7, 2), (Bytes{50, 0}));
  const Bytes library = LibraryObject(record, {{'N', 29}, {'h', 0x0102}});
  // The leading word is the offset of the patch table, 2 + 32 = 34. Each patch takes 3 bytes, a
  // letter and a word, and 255 ends the table.
  ASSERT_EQ(library.size(), 2 + 32 + 6 + 1u);
  EXPECT_EQ(Slice(library, 0, 2), (Bytes{34, 0}));
  EXPECT_EQ(Slice(library, 2, 32), record);
  EXPECT_EQ(Slice(library, 34, 7), (Bytes{'N', 29, 0, 'h', 0x02, 0x01, 255}));
}

}  // namespace
}  // namespace vek
