#include "scenery/records.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

namespace {

// Coordinates run from -16384 up to, not including, 49152.
constexpr double kLowestCoordinate = -16384;
constexpr double kCoordinateEnd = 49152;

}  // namespace

RecordStep ClassifyRecord(std::span<const uint8_t> window, uint32_t position, uint64_t fileLength) {
  uint8_t code = window[0];
  if (code == kTerminator) return {RecordKind::kChainEnd, code, 0};
  if (code != kRecordStart) return {RecordKind::kCorrupt, code, 0};
  int32_t length = ReadSignedWord(window, kLengthOffset);
  // A length below 3 would stand still or go back; a body must lie inside the file.
  if (length < kMinimumRecordLength || position + static_cast<uint64_t>(length) > fileLength) {
    return {RecordKind::kCorrupt, code, length};
  }
  return {RecordKind::kElement, code, length};
}

bool IsStorableBody(std::span<const uint8_t> body) {
  if (body.empty()) return true;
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

bool IsAltered(std::span<const uint8_t> record) {
  return record.size() >= kMarkerOffset + kAlteredSignatureLength &&
         std::equal(kAlteredMarker.begin(), kAlteredMarker.begin() + kAlteredSignatureLength,
                    record.begin() + kMarkerOffset);
}

ElementView DescribeElement(int cls, std::span<const uint8_t> window) {
  ElementView view;
  view.altered = IsAltered(window);
  const PositionPlace place = PositionOf(cls, view.altered);
  if (place.integerWords) {
    view.north = DecodeIntegerWord(window.subspan(place.north).first<2>());
    view.east = DecodeIntegerWord(window.subspan(place.east).first<2>());
  } else {
    view.east = DecodeCoordinate(window.subspan(place.east).first<4>());
    view.north = DecodeCoordinate(window.subspan(place.north).first<4>());
  }
  view.range = ReadSignedWord(window, kRangeOffset);
  const ClassLayout& own = kClassLayouts[static_cast<size_t>(cls)];
  if (own.colourOffset >= 0) {
    view.color = ColourNumber(window[static_cast<size_t>(own.colourOffset)]);
  }
  view.type = window[kTypeOffset];
  return view;
}

PositionPlace PositionOf(int cls, bool altered) {
  // A radio record made by this system keeps its position in integer words.
  if (altered && cls == kNavaidClass) return {kEastWordOffset, kNorthWordOffset, true};
  // A gate made by "patch" is a polygon copy.
  const ClassLayout& layout =
      kClassLayouts[static_cast<size_t>(altered && cls == kGateClass ? kPolygonClass : cls)];
  return {layout.eastOffset, layout.northOffset, false};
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
  if (record.size() < PositionEnd(cls, altered) || !(value >= kLowestCoordinate) ||
      !(value < kCoordinateEnd) || ((place.integerWords || beacon) && value != std::floor(value))) {
    return false;
  }
  const CoordinateBytes bytes = EncodeCoordinate(value);
  const size_t at = east ? place.east : place.north;
  if (place.integerWords) {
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
