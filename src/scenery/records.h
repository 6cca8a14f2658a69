// How a record of the chain walk is read: where a chain ends, when a file is corrupt, and the
// position, colour and altered state of an element, from the window read at its start. The walk
// itself: walk.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

enum class RecordKind { kElement, kChainEnd, kCorrupt };

struct RecordStep {
  RecordKind kind;
  uint8_t code;    // the record's first byte
  int32_t length;  // of an element
};

// A record must start with ">" or "y", be at least 3 bytes long and lie inside the file. Inline,
// as DescribeElement below: the walk asks it of every record.
inline RecordStep ClassifyRecord(std::span<const uint8_t> window, uint32_t position,
                                 uint64_t fileLength) {
  const uint8_t code = window[0];
  if (code == kTerminator) return {RecordKind::kChainEnd, code, 0};
  if (code != kRecordStart) return {RecordKind::kCorrupt, code, 0};
  // Every window holds the length word.
  const int32_t length = ReadSignedWord(window.first<kLengthOffset + 2>(), kLengthOffset);
  // A length below 3 would stand still or go back; a body must lie inside the file.
  if (length < kMinimumRecordLength || position + static_cast<uint64_t>(length) > fileLength) {
    return {RecordKind::kCorrupt, code, length};
  }
  return {RecordKind::kElement, code, length};
}

// A body that can go into a created file as it stands: empty (a deleted element's) or one record
// that describes itself, ">" first and its length word equal to its size.
bool IsStorableBody(std::span<const uint8_t> body);

// The corrupt-file message, with the position counted from 1.
std::string CorruptFileMessage(uint8_t code, uint32_t position);

// A source the report can read: 50 to 65,535 bytes with a header that holds its own fields.
bool IsReadableSource(uint64_t fileLength, uint16_t chainOneOffset);

// True when bytes 23 to 25 hold the altered-element marker.
inline bool IsAltered(std::span<const uint8_t> record) {
  return record.size() >= kMarkerOffset + kAlteredSignatureLength &&
         std::equal(kAlteredMarker.begin(), kAlteredMarker.begin() + kAlteredSignatureLength,
                    record.begin() + kMarkerOffset);
}

struct ElementView {
  bool altered = false;
  int64_t eastSteps = 0;  // the position in 1/65536 steps, exactly
  int64_t northSteps = 0;
  int16_t range = 0;
  int16_t color = -1;  // -1 for classes without a colour byte
  uint8_t type = 0;
  double east() const { return static_cast<double>(eastSteps) / kCoordinateSteps; }
  double north() const { return static_cast<double>(northSteps) / kCoordinateSteps; }
};

// Where DescribeElement reads a record's position: coordinates, or in a radio record this system
// made, integer words.
struct PositionPlace {
  size_t east = 0;
  size_t north = 0;
  bool integerWords = false;
};
inline PositionPlace PositionOf(int cls, bool altered) {
  // A radio record made by this system keeps its position in integer words.
  if (altered && cls == kNavaidClass) return {kEastWordOffset, kNorthWordOffset, true};
  // A gate made by "patch" is a polygon copy.
  const ClassLayout& layout =
      kClassLayouts[static_cast<size_t>(altered && cls == kGateClass ? kPolygonClass : cls)];
  return {layout.eastOffset, layout.northOffset, false};
}

inline ElementView DescribeElement(int cls, std::span<const uint8_t> window) {
  ElementView view;
  view.altered = IsAltered(window);
  const PositionPlace place = PositionOf(cls, view.altered);
  if (place.integerWords) {
    view.northSteps = int64_t{DecodeIntegerWord(window.subspan(place.north).first<2>())} << 16;
    view.eastSteps = int64_t{DecodeIntegerWord(window.subspan(place.east).first<2>())} << 16;
  } else {
    view.eastSteps = CoordinateSteps(window.subspan(place.east).first<4>());
    view.northSteps = CoordinateSteps(window.subspan(place.north).first<4>());
  }
  view.range = ReadSignedWord(window.first<kRangeOffset + 2>(), kRangeOffset);
  const ClassLayout& own = kClassLayouts[static_cast<size_t>(cls)];
  if (own.colourOffset >= 0) {
    view.color = ColourNumber(window[static_cast<size_t>(own.colourOffset)]);
  }
  view.type = window[kTypeOffset];
  return view;
}
// How many bytes a record must hold for the position DescribeElement gives to be its own.
size_t PositionEnd(int cls, bool altered);
// Writes east (or north) where DescribeElement reads it; a VOR or NDB also keeps it in its integer
// word. False, and nothing written, when the record is too short, the value lies outside the
// coordinates, or it has a fraction where the record keeps whole units.
bool WritePosition(int cls, std::span<uint8_t> record, bool east, double value);

}  // namespace vek
