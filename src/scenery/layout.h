// Layout of a scenery file: the header, nine class chains and element records. The values:
// encoding.h; the navaid records: navaid.h; the blocks this system writes: blocks.h; reading the
// records: records.h and walk.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vek {

inline constexpr int kClassCount = 9;
inline constexpr int kNavaidClass = 1;
inline constexpr int kPolygonClass = 2;
inline constexpr int kRiverClass = 3;
inline constexpr int kRoadClass = 4;
inline constexpr int kLineClass = 5;
inline constexpr int kRunwayClass = 6;
inline constexpr int kMountainClass = 7;
inline constexpr int kGateClass = 8;
inline constexpr int kBuildingClass = 9;

inline constexpr size_t kSizeWordOffset = 0;
// Header bytes 2 to 7 are not interpreted, nor those from 34 up to chain 1.
inline constexpr size_t kHeaderGapOffset = 2;
inline constexpr size_t kHeaderGapLength = 6;
inline constexpr size_t kCentreEastOffset = 26;
inline constexpr size_t kCentreNorthOffset = 30;
// The header must hold its own fields: size word, chain offsets and centre.
inline constexpr size_t kMinimumHeaderLength = 34;
inline constexpr size_t kMinimumSourceLength = 50;
// Positions in a scenery file are unsigned 16-bit.
inline constexpr uint32_t kMaximumFileLength = 65535;

constexpr size_t ChainOffsetField(int cls) { return 6 + 2 * static_cast<size_t>(cls); }

inline constexpr uint8_t kRecordStart = 0x3E;  // ">"
inline constexpr uint8_t kTerminator = 0x79;   // "y"
inline constexpr size_t kLengthOffset = 1;
inline constexpr size_t kRangeOffset = 7;
inline constexpr size_t kTypeOffset = 9;
inline constexpr size_t kMarkerOffset = 23;
inline constexpr int32_t kMinimumRecordLength = 3;

// The altered-element marker; three bytes of it identify an altered element.
inline constexpr std::array<uint8_t, 5> kAlteredMarker = {0x0B, 0x05, 0x00, 0x58, 0x58};
inline constexpr size_t kAlteredSignatureLength = 3;

struct ClassLayout {
  std::string_view label;
  size_t eastOffset;
  size_t northOffset;
  int colourOffset;  // -1: the class has no colour byte
  size_t window;     // bytes the report reads at each record start
};

inline constexpr std::array<ClassLayout, kClassCount + 1> kClassLayouts = {{
    {"", 0, 0, -1, 0},
    {"navaid   [1]", 12, 16, -1, 58},
    {"polygon  [2]", 11, 19, 26, 28},
    {"river    [3]", 11, 19, 26, 28},
    {"road     [4]", 11, 19, -1, 28},
    {"line     [5]", 11, 19, 24, 28},
    {"runway   [6]", 24, 32, -1, 58},
    {"mountain [7]", 17, 25, -1, 58},
    {"gate     [8]", 17, 25, -1, 58},
    {"building [9]", 19, 27, -1, 58},
}};

// The colour number of an element: the low four bits of its colour byte.
constexpr uint8_t ColourNumber(uint8_t colourByte) {
  return static_cast<uint8_t>(colourByte & 0x0F);
}

// Line point list: point k at 26 + 5k, two words, and the byte after it says whether another
// follows.
inline constexpr size_t kFirstPoint = 26;
inline constexpr size_t kPointStride = 5;
inline constexpr size_t kPointLength = 4;
inline constexpr uint8_t kDottedNext = 0x41;
inline constexpr uint8_t kPlainNext = 0x40;
inline constexpr uint8_t kPlainNextAlternate = 0xC0;
inline constexpr uint8_t kLastPoint = 0x00;

constexpr size_t PointOffset(size_t k) { return kFirstPoint + kPointStride * k; }
constexpr bool AnotherPointFollows(uint8_t flag) {
  return flag == kDottedNext || flag == kPlainNext || flag == kPlainNextAlternate;
}

}  // namespace vek
