// The blocks this system writes into element records, and reads back: the time-of-day colour
// blocks that take the place of a line's or an area's colour command at offset 23, the dot
// records of a taxiway over its line's points, and the polygon copies "patch" adds to the
// gates. The record's own fields: layout.h; the navaid records: navaid.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

// Each colour of a block is one byte.
inline constexpr ValueRange kColourValues = kByteValues;

// The colour byte of a polygon or river, inside its colour command 25 E2 02 cc 00 at 23.
inline constexpr auto kAreaColourOffset =
    static_cast<size_t>(kClassLayouts[kPolygonClass].colourOffset);
// A polygon copy made by "patch" has the marker in front of its colour command.
inline constexpr size_t kPatchCopyColourOffset = kAreaColourOffset + kAlteredMarker.size();

struct TimeOfDayColours {
  uint8_t day = 0;
  uint8_t dusk = 0;
  uint8_t night = 0;
};

// These three take a line, a polygon or a river. Where the colour command that the block
// replaces ends: 12 cc in a line (25), 25 E2 02 cc 00 in a polygon or river (28).
size_t ColourCommandEnd(int cls);
// The block of a line (31 bytes) or of a polygon or river (40 bytes), to the end of out: the
// altered-element marker, then the night, the dusk and the day group.
void AppendColourBlock(int cls, const TimeOfDayColours& colours, std::vector<uint8_t>& out);
// The record with its colour command replaced by the block, and its length word rewritten.
void WriteRecoloured(int cls, std::span<const uint8_t> record, const TimeOfDayColours& colours,
                     std::vector<uint8_t>& out);
// The colours of a block as written at 23, every byte but the colours in place; nothing for a
// record of any class without one.
std::optional<TimeOfDayColours> ReadColourBlock(int cls, std::span<const uint8_t> record);
// Sets the colours of such a block in place; false, and nothing written, without one.
bool WriteColourBlock(int cls, std::span<uint8_t> record, const TimeOfDayColours& colours);

// The copy "patch" adds to the gates: the polygon with the altered-element marker in front of
// its bytes from 23 on, its length word grown by the marker's length.
void WritePatchCopy(std::span<const uint8_t> polygon, std::vector<uint8_t>& out);
// The colour byte of such a copy, when the record holds it.
std::optional<uint8_t> PatchCopyColour(std::span<const uint8_t> record);

// A point of a line's point list: two signed words, kept as stored.
struct LinePoint {
  int16_t first = 0;
  int16_t second = 0;
};

LinePoint ReadLinePoint(std::span<const uint8_t> record, size_t k);
// The 14-byte dot record of a taxiway segment from start to end, to the end of out.
void AppendDotRecord(LinePoint start, LinePoint end, uint8_t dots, std::vector<uint8_t>& out);

}  // namespace vek
