/*
 * Checks, on byte vectors built in memory, how a navaid record is classified and how its course
 * and frequency are coded. The kind found from a record's head and length in turn selects the
 * printed name and the frequency's offset. Frequency text is checked separately, both as decimal
 * pieces and as the byte pair made from them.
 */
#include "scenery/navaid.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "testkit/builder.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;

// The report, the ILS search, vek-dump and vek-map tell navaids apart by this one rule.
TEST(NavaidKindTest, LengthTypeAndMarker) {
  auto head = [](size_t length, uint8_t type) {
    Bytes bytes(length, 0);
    // A head too short to reach the type byte, like the 3-byte case, stays all zero instead of
    // being written past its end.
    if (length > kTypeOffset) bytes[kTypeOffset] = type;
    return bytes;
  };
  Bytes radio = head(45, 11);
  radio[23] = 0x0B;
  radio[24] = 0x05;
  struct Case {
    Bytes head;
    size_t length;
    NavaidKind kind;
    std::string_view name;
    size_t frequencyAt;
  };
  // Type and length must agree: 0x4F is an ILS at 24 bytes but nothing known at 25 or 20.
  const Case cases[] = {
      {head(24, 0x4F), 24, NavaidKind::kIls, "ILS", 10},
      {head(25, 0x4F), 25, NavaidKind::kOther, "", 10},
      {head(20, 0x4F), 20, NavaidKind::kOther, "", 10},
      {head(20, 29), 20, NavaidKind::kVor, "VOR", 10},
      {head(20, 5), 20, NavaidKind::kNdb, "NDB", 10},
      {head(24, 29), 24, NavaidKind::kOther, "", 10},
      {head(21, 5), 21, NavaidKind::kOther, "", 10},
      {radio, 45, NavaidKind::kRadio, "radio", 31},
      // A window longer than the record: its length decides.
      {head(58, 29), 20, NavaidKind::kVor, "VOR", 10},
      {head(3, 0), 3, NavaidKind::kOther, "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const NavaidKind kind = KindOfNavaid(c.head, c.length);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(KindName(kind), c.name);
    EXPECT_EQ(FrequencyOffset(kind), c.frequencyAt);
  }
}

TEST(NavaidKindTest, IlsCourseIsAThirdOfItsWord) {
  Bytes ils(kIlsLength, 0);
  WriteWord(ils, kCourseOffset, 810);
  EXPECT_EQ(IlsCourse(ils), 270.0);
  // The word is signed: FF FF gives -1/3, not 65535/3 = 21845.
  WriteWord(ils, kCourseOffset, -1);
  EXPECT_EQ(IlsCourse(ils), -1.0 / 3.0);
}

// Pieces in the order a refusal names them, and the pair low byte first.
TEST(FrequencyTextTest, PiecesAndPairOfEachForm) {
  struct Case {
    uint8_t type;
    std::string_view text;
    std::vector<int16_t> pieces;
    WordBytes pair;
    bool digitPairs;
  };
  // The pair holds decimal digits as hex: 113.90 drops its leading 1, leaving 13 and 90, stored as
  // 90 13. For an NDB the hundreds digit appears only in the pair, so 350 has the piece 50 but the
  // bytes 50 03. A negative piece leaves the pair zero.
  const Case cases[] = {
      {kVorType, "113.90", {13, 90}, {0x90, 0x13}, true},
      {kVorType, "121.75", {21, 75}, {0x75, 0x21}, true},
      {kVorType, "118.05", {18, 5}, {0x05, 0x18}, true},
      // One decimal gives the digit 7, not 70.
      {kVorType, "121.7", {21, 7}, {0x07, 0x21}, true},
      {kVorType, "", {0, 0}, {0x00, 0x00}, true},
      {kVorType, "1-5.00", {-5, 0}, {0x00, 0x00}, false},
      {kIlsType, "110.30", {10, 30}, {0x30, 0x10}, true},
      {kNdbType, "350", {50}, {0x50, 0x03}, true},
      // Only the first three characters count.
      {kNdbType, "1234", {23}, {0x23, 0x01}, true},
      {kNdbType, "", {0}, {0x00, 0x00}, true},
      {kNdbType, "x-1", {-1}, {0x00, 0x00}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FrequencyPieces f = BeaconFrequency(c.type, c.text);
    EXPECT_EQ(std::vector<int16_t>(f.Pieces().begin(), f.Pieces().end()), c.pieces);
    EXPECT_EQ(f.pair, c.pair);
    EXPECT_EQ(f.AreDigitPairs(), c.digitPairs);
    // StationFrequency takes no type, so its pair is compared only for the VOR and ILS form.
    if (c.type != kNdbType) {
      EXPECT_EQ(StationFrequency(c.text).pair, c.pair);
    }
  }
}

}  // namespace
}  // namespace vek
