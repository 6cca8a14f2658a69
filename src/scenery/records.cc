/*
 * Checks record bodies, source limits and coordinates, and writes an element's position in place.
 * Reading and writing share PositionOf, so a coordinate lands where DescribeElement looks for it.
 * WritePosition tests size, range and fraction before it touches the record, so a refused value
 * leaves the bytes as they were.
 */
#include "scenery/records.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace vek {

namespace {

// Coordinates run from -16384 up to, not including, 49152.
constexpr double kLowestCoordinate = -16384;
// The range spans 65536 whole units, as many as a 16-bit word has values.
constexpr double kCoordinateEnd = 49152;

}  // namespace

bool IsStorableBody(std::span<const uint8_t> body) {
  if (body.empty()) return true;
  // The size test comes first so that the start byte and length word are read only from a body
  // that holds them.
  return body.size() >= kMinimumRecordLength && body[0] == kRecordStart &&
         ReadUnsignedWord(body, kLengthOffset) == body.size();
}

std::string CorruptFileMessage(uint8_t code, uint32_t position) {
  return "Corrupt file; cannot proceed [hcode:" + IntegerForm(code) + "/" +
         IntegerForm(static_cast<int32_t>(position + 1));
}

bool IsReadableSource(uint64_t fileLength, uint16_t chainOneOffset) {
  return fileLength >= kMinimumSourceLength && fileLength <= kMaximumFileLength &&
         chainOneOffset >= kMinimumHeaderLength;
}

size_t PositionEnd(int cls, bool altered) {
  const PositionPlace place = PositionOf(cls, altered);
  return std::max(place.east, place.north) + (place.integerWords ? 2 : 4);
}

bool WritePosition(int cls, std::span<uint8_t> record, bool east, double value) {
  const bool altered = IsAltered(record);
  const PositionPlace place = PositionOf(cls, altered);
  const NavaidKind kind =
      cls == kNavaidClass ? KindOfNavaid(record, record.size()) : NavaidKind::kOther;
  const bool beacon = kind == NavaidKind::kVor || kind == NavaidKind::kNdb;
  // The range tests are negated so that NaN, which fails every comparison, is refused too.
  if (record.size() < PositionEnd(cls, altered) || !(value >= kLowestCoordinate) ||
      !(value < kCoordinateEnd) || ((place.integerWords || beacon) && value != std::floor(value))) {
    return false;
  }
  const CoordinateBytes bytes = EncodeCoordinate(value);
  const size_t at = east ? place.east : place.north;
  if (place.integerWords) {
    // The coordinate counts 1/65536 steps with its low bytes first, so the last two bytes are the
    // whole units.
    std::copy_n(bytes.begin() + 2, 2, record.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  if (beacon) {
    const size_t word = east ? kEastWordOffset : kNorthWordOffset;
    std::copy_n(bytes.begin() + 2, 2, record.begin() + static_cast<std::ptrdiff_t>(word));
  }
  return true;
}

}  // namespace vek
