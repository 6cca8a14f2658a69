/*
 * Pins down how scenery numbers turn into bytes and back: 32-bit coordinates, 16-bit words,
 * decimal digit pairs, frequencies, angles and page offsets. Each test walks a table of inputs
 * with hand-worked results, and the tables lean on the edges, where rounding, saturation, wrapping
 * or the end of a buffer decides the answer. The tests share no state, so they can run in any
 * order.
 */
#include "scenery/encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vek {
namespace {

struct CoordinateCase {
  double value;
  CoordinateBytes bytes;
};

TEST(EncodingTest, CoordinatesEncodeAndDecode) {
  // The bytes are a signed 32-bit v, low byte first, with value = 16384 + v / 65536. For 16385.5,
  // v is 1.5 * 65536 = 98304 = 0x00018000, stored as 00 80 01 00; 0.0 gives v = -2^30, stored as
  // 00 00 00 C0.
  const CoordinateCase cases[] = {
      {16384.0, {0x00, 0x00, 0x00, 0x00}},
      {16385.5, {0x00, 0x80, 0x01, 0x00}},
      {16383.25, {0x00, 0x40, 0xFF, 0xFF}},
      {0.0, {0x00, 0x00, 0x00, 0xC0}},
      {16384.0 + 1.0 / 65536, {0x01, 0x00, 0x00, 0x00}},
      {-16384.0, {0x00, 0x00, 0x00, 0x80}},
      {49152.0 - 1.0 / 65536, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeCoordinate(c.value), c.bytes);
    // Exact equality holds because each value in the table is a whole number of steps, so encoding
    // loses nothing.
    EXPECT_EQ(DecodeCoordinate(c.bytes), c.value);
  }
}

TEST(EncodingTest, CoordinateHalfStepsGoToEvenV) {
  constexpr double kStep = 1.0 / 65536;
  // Ties go to the even neighbour: 1.5 and 2.5 steps both become 2, and -1.5 becomes -2, stored as
  // FE FF FF FF. The 2.5001 case shows that anything past the tie rounds up as usual. Decoding is
  // not checked, since the fraction is gone.
  const CoordinateCase cases[] = {
      {16384.0 + 0.5 * kStep, {0x00, 0x00, 0x00, 0x00}},
      {16384.0 + 1.5 * kStep, {0x02, 0x00, 0x00, 0x00}},
      {16384.0 + 2.5 * kStep, {0x02, 0x00, 0x00, 0x00}},
      {16384.0 + 2.5001 * kStep, {0x03, 0x00, 0x00, 0x00}},
      {16384.0 - 0.5 * kStep, {0x00, 0x00, 0x00, 0x00}},
      {16384.0 - 1.5 * kStep, {0xFE, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeCoordinate(c.value), c.bytes);
  }
}

TEST(EncodingTest, CoordinatesOutsideTheRangeSaturate) {
  const CoordinateBytes kMax = {0xFF, 0xFF, 0xFF, 0x7F};
  const CoordinateBytes kMin = {0x00, 0x00, 0x00, 0x80};
  // Values too large or too small, infinities included, are held at the nearest end instead of
  // wrapping to the other side of the range. NaN has no nearest end and becomes v = 0, the bytes
  // of 16384.
  const CoordinateCase cases[] = {
      {49152.0, kMax},
      // Rounds up to 2^31 steps, one past the largest v.
      {49152.0 - 0.25 / 65536, kMax},
      {1e12, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {-16384.0 - 1.0 / 65536, kMin},
      {-1e300, kMin},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeCoordinate(c.value), c.bytes);
  }
}

TEST(EncodingTest, IntegerWordIsTheHighHalfOfACoordinate) {
  struct Case {
    std::array<uint8_t, 2> bytes;
    int32_t value;
  };
  // The word is signed and has 16384 added: 00 C0 is -16384, giving 0, and FF 7F is 32767, giving
  // 49151.
  const Case cases[] = {
      {{0x00, 0xC0}, 0},      {{0x00, 0x40}, 32768}, {{0xFF, 0x7F}, 49151},
      {{0x00, 0x80}, -16384}, {{0x00, 0x00}, 16384}, {{0xFF, 0xFF}, 16383},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeIntegerWord(c.bytes), c.value) << int{c.bytes[0]} << " " << int{c.bytes[1]};
  }
  // 16385.5 is 00 80 01 00: its integer word is 01 00, the whole part 16385.
  const CoordinateBytes coordinate = EncodeCoordinate(16385.5);
  EXPECT_EQ(DecodeIntegerWord(std::span<const uint8_t, 2>(coordinate.data() + 2, 2)), 16385);
}

TEST(EncodingTest, WordsReadLowByteFirstAndZeroPastTheEnd) {
  // The odd length leaves 0x7F alone at offset 6, so a word read there takes 0 as its high byte.
  const std::vector<uint8_t> bytes = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x7F};
  EXPECT_EQ(ReadUnsignedWord(bytes, 0), 0x1234);
  EXPECT_EQ(ReadSignedWord(bytes, 2), -1);
  EXPECT_EQ(ReadUnsignedWord(bytes, 2), 65535);
  EXPECT_EQ(ReadSignedWord(bytes, 4), -32768);
  EXPECT_EQ(ReadUnsignedWord(bytes, 6), 0x007F);
  EXPECT_EQ(ReadUnsignedWord(bytes, 7), 0);
  // At the largest offset, adding 1 for the high byte wraps to 0, so a bounds check written that
  // way would wrongly pass.
  EXPECT_EQ(ReadSignedWord(bytes, std::numeric_limits<size_t>::max()), 0);
  EXPECT_EQ(ReadUnsignedWord({}, 0), 0);
}

TEST(EncodingTest, WriteWordTakesTheNumberModulo65536) {
  struct Case {
    int32_t n;
    uint8_t low;
    uint8_t high;
  };
  // Signed and unsigned numbers share one path: 40000 is 0x9C40, and -65538 modulo 65536 is 65534,
  // stored as FE FF.
  const Case cases[] = {
      {0x1234, 0x34, 0x12}, {-1, 0xFF, 0xFF},  {40000, 0x40, 0x9C},      {-32768, 0x00, 0x80},
      {32767, 0xFF, 0x7F},  {65536 + 5, 5, 0}, {-65536 - 2, 0xFE, 0xFF},
  };
  for (const auto& c : cases) {
    // The 0xAA bytes on both sides reveal a write outside the two bytes of the word.
    std::vector<uint8_t> bytes(4, 0xAA);
    WriteWord(bytes, 1, c.n);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA, c.low, c.high, 0xAA})) << c.n;
  }
}

TEST(EncodingTest, WriteWordStopsAtTheEnd) {
  std::vector<uint8_t> bytes(3, 0xAA);
  // Only the low byte 0x34 has room; the high byte is dropped and the vector does not grow.
  WriteWord(bytes, 2, 0x1234);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA, 0xAA, 0x34}));
  WriteWord(bytes, 3, 0x5678);
  WriteWord(bytes, std::numeric_limits<size_t>::max(), 0x5678);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA, 0xAA, 0x34}));
}

TEST(EncodingTest, BcdDigitPairs) {
  const std::pair<int32_t, uint8_t> cases[] = {
      {21, 0x21}, {75, 0x75}, {0, 0x00}, {9, 0x09}, {10, 0x10}, {99, 0x99},
  };
  for (const auto& [n, bcd] : cases) EXPECT_EQ(ToBcd(n), bcd) << n;
  // Outside 0 to 99 the pair is held to the nearest end.
  EXPECT_EQ(ToBcd(-5), 0x00);
  // Without the limit, 100 would put a ten in the upper digit, and the sixteen tens of 160 would
  // not fit in four bits.
  EXPECT_EQ(ToBcd(100), 0x99);
  EXPECT_EQ(ToBcd(160), 0x99);
}

TEST(EncodingTest, FrequencyDisplay) {
  struct Case {
    uint8_t low;
    uint8_t high;
    const char* text;
  };
  // The digits are printed as hexadecimal, high byte first, after a fixed 1. AB and CD show that
  // they are not checked for being decimal.
  const Case cases[] = {
      {0x10, 0x18, "(118.10)"}, {0x05, 0x18, "(118.05)"}, {0x50, 0x09, "(109.50)"},
      {0x00, 0x00, "(100.00)"}, {0xAB, 0xCD, "(1CD.AB)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrequencyDisplay(c.low, c.high), c.text);
  // An NDB's kilohertz: only the high byte's last decimal digit counts.
  EXPECT_EQ(NdbFrequency(0x85, 0x03), "385");
  EXPECT_EQ(NdbFrequency(0x05, 0x01), "105");
  // 0x0C is 12 in decimal, so its last digit 2 goes before the 99.
  EXPECT_EQ(NdbFrequency(0x99, 0x0C), "299");
}

TEST(EncodingTest, AngleWords) {
  // Outside 0 to 359 (the last four): the same angle within one turn.
  const std::pair<int32_t, uint8_t> cases[] = {
      {0, 0},     {45, 32}, {90, 64}, {190, 135}, {260, 184}, {270, 192},
      {359, 255}, {10, 7},  {370, 7}, {360, 0},   {-10, 248}, {-720, 0},
  };
  // The second byte is the angle in 256ths of a turn, rounded down: 260 * 256 / 360 = 184.9 gives
  // 184. Negative angles are first brought into the turn, so -10 counts as 350 and gives 248.
  for (const auto& [degrees, second] : cases) {
    EXPECT_EQ(AngleWord(degrees), (std::array<uint8_t, 2>{0, second})) << degrees;
  }
}

TEST(EncodingTest, PageOffsetForm) {
  // The page is position / 256 and the remainder fills three decimals: 4660 = 18 * 256 + 52 shows
  // as 18.052. The comparison is exact, so the result must be the same float as the literal.
  const std::pair<uint32_t, float> cases[] = {
      {4660, 18.052f}, {512, 2.0f}, {0, 0.0f}, {255, 0.255f}, {256, 1.0f}, {65535, 255.255f},
  };
  for (const auto& [position, shown] : cases) EXPECT_EQ(PageOffset(position), shown) << position;
}

}  // namespace
}  // namespace vek
