// How a record of the chain walk is read: where a chain ends, when a file is corrupt, and the
// position, colour and altered state of an element, from the window read at its start. The walk
// itself: walk.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vek {

enum class RecordKind { kElement, kChainEnd, kCorrupt };

struct RecordStep {
  RecordKind kind;
  uint8_t code;    // the record's first byte
  int32_t length;  // of an element
};

// A record must start with ">" or "y", be at least 3 bytes long and lie inside the file.
RecordStep ClassifyRecord(std::span<const uint8_t> window, uint32_t position, uint64_t fileLength);

// A body that can go into a created file as it stands: empty (a deleted element's) or one record
// that describes itself, ">" first and its length word equal to its size.
bool IsStorableBody(std::span<const uint8_t> body);

// The corrupt-file message, with the position counted from 1.
std::string CorruptFileMessage(uint8_t code, uint32_t position);

// A source the report can read: 50 to 65,535 bytes with a header that holds its own fields.
bool IsReadableSource(uint64_t fileLength, uint16_t chainOneOffset);

// True when bytes 23 to 25 hold the altered-element marker.
bool IsAltered(std::span<const uint8_t> record);

struct ElementView {
  bool altered = false;
  double east = 0;
  double north = 0;
  int16_t range = 0;
  int16_t color = -1;  // -1 for classes without a colour byte
  uint8_t type = 0;
};

ElementView DescribeElement(int cls, std::span<const uint8_t> window);

// Where DescribeElement reads a record's position: coordinates, or in a radio record this system
// made, integer words.
struct PositionPlace {
  size_t east = 0;
  size_t north = 0;
  bool integerWords = false;
};
PositionPlace PositionOf(int cls, bool altered);
// How many bytes a record must hold for the position DescribeElement gives to be its own.
size_t PositionEnd(int cls, bool altered);
// Writes east (or north) where DescribeElement reads it; a VOR or NDB also keeps it in its integer
// word. False, and nothing written, when the record is too short, the value lies outside the
// coordinates, or it has a fraction where the record keeps whole units.
bool WritePosition(int cls, std::span<uint8_t> record, bool east, double value);

}  // namespace vek
