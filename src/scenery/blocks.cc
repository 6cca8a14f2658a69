/*
 * Builds and reads the bytes that give a scenery record separate day, dusk and night colours. A
 * block is the marker at kMarkerOffset followed by the fixed groups of the class; FormOf picks
 * that template, and its offsets serve both writing and reading. WriteRecoloured swaps a record's
 * plain colour command for a block, while WriteColourBlock changes the colours of a block already
 * there. Patch copies get the marker without any groups, and dot records are built from nothing.
 */
#include "scenery/blocks.h"

#include <algorithm>
#include <array>

#include "scenery/records.h"

namespace vek {

namespace {

// A block after its marker, its colours 0, and where the colours stand in it. Each group begins
// with a word that gives its distance to a later group or to the end of the block.
struct BlockForm {
  std::span<const uint8_t> groups;
  size_t night;
  size_t dusk;
  size_t day;
  size_t dayAgain;  // an area's day colour command holds the colour twice
  size_t commandEnd;
};

// A distance counts from the byte before its word: here 0x0C leads from 0 to the dusk group at 12,
// and 0x11 from 9 to 26, the end. A change in length means changing these words and the offsets in
// BlockForm.
constexpr std::array<uint8_t, 26> kLineGroups = {
    0x23, 0x0C, 0x00, 0x8C, 0x02, 0x04, 0x00, 0x12, 0x00,  // night group
    0x0B, 0x11, 0x00,                                      //
    0x23, 0x0C, 0x00, 0x8C, 0x02, 0x02, 0x00, 0x12, 0x00,  // dusk group
    0x0B, 0x05, 0x00, 0x12, 0x00};                         // day group
constexpr std::array<uint8_t, 35> kAreaGroups = {
    0x23, 0x0F, 0x00, 0x8C, 0x02, 0x04, 0x00, 0x25, 0xE2, 0x02, 0x00, 0x00,  // night group
    0x0B, 0x17, 0x00,                                                        //
    0x23, 0x0F, 0x00, 0x8C, 0x02, 0x02, 0x00, 0x25, 0xE2, 0x02, 0x00, 0x00,  // dusk group
    0x0B, 0x08, 0x00, 0x25, 0xE2, 0x02, 0x00, 0x00};                         // day group

// A line's day colour stands once, so day and dayAgain are both 25. The last value is where the
// plain colour command ends in a record without a block: 2 bytes for a line, 5 for an area.
constexpr BlockForm kLineBlock = {kLineGroups, 8, 20, 25, 25, kMarkerOffset + 2};
constexpr BlockForm kAreaBlock = {kAreaGroups, 10, 25, 33, 34, kMarkerOffset + 5};

const BlockForm* FormOf(int cls) {
  if (cls == kLineClass) return &kLineBlock;
  if (cls == kPolygonClass || cls == kRiverClass) return &kAreaBlock;
  return nullptr;
}

constexpr size_t kGroupsOffset = kMarkerOffset + kAlteredMarker.size();
constexpr uint8_t kDotRecordStart = 0x2A;
constexpr size_t kDotRecordLength = 14;

void PutColours(const BlockForm& form, const TimeOfDayColours& colours, std::span<uint8_t> groups) {
  groups[form.night] = colours.night;
  groups[form.dusk] = colours.dusk;
  groups[form.day] = colours.day;
  groups[form.dayAgain] = colours.day;
}

}  // namespace

// The class must be a line, polygon or river, since FormOf gives null for others.
size_t ColourCommandEnd(int cls) { return FormOf(cls)->commandEnd; }

void AppendColourBlock(int cls, const TimeOfDayColours& colours, std::vector<uint8_t>& out) {
  const BlockForm& form = *FormOf(cls);
  out.insert(out.end(), kAlteredMarker.begin(), kAlteredMarker.end());
  const size_t at = out.size();
  out.insert(out.end(), form.groups.begin(), form.groups.end());
  // The span is taken after the inserts, which may move the vector's memory.
  PutColours(form, colours, std::span(out).subspan(at));
}

// The record must still hold its plain colour command and must not lie in out, which is
// overwritten first. A line grows by the marker and 24 bytes: 26 of groups replace 2 of command.
void WriteRecoloured(int cls, std::span<const uint8_t> record, const TimeOfDayColours& colours,
                     std::vector<uint8_t>& out) {
  out.assign(record.begin(), record.begin() + kMarkerOffset);
  AppendColourBlock(cls, colours, out);
  out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(ColourCommandEnd(cls)),
             record.end());
  WriteWord(out, kLengthOffset, static_cast<int32_t>(out.size()));
}

std::optional<TimeOfDayColours> ReadColourBlock(int cls, std::span<const uint8_t> record) {
  const BlockForm* form = FormOf(cls);
  if (form == nullptr || !IsAltered(record) ||
      record.size() < kGroupsOffset + form->groups.size()) {
    return std::nullopt;
  }
  const std::span<const uint8_t> groups = record.subspan(kGroupsOffset, form->groups.size());
  // A patch copy bears the marker too, so the bytes that are not colours must match the template
  // before this counts as a block.
  for (size_t i = 0; i < groups.size(); ++i) {
    const bool colour =
        i == form->night || i == form->dusk || i == form->day || i == form->dayAgain;
    if (!colour && groups[i] != form->groups[i]) return std::nullopt;
  }
  return TimeOfDayColours{groups[form->day], groups[form->dusk], groups[form->night]};
}

// The colours are replaced in place, so the length word stays right. Reading first also rules out
// a class without a form.
bool WriteColourBlock(int cls, std::span<uint8_t> record, const TimeOfDayColours& colours) {
  if (!ReadColourBlock(cls, record)) return false;
  PutColours(*FormOf(cls), colours, record.subspan(kGroupsOffset));
  return true;
}

void WritePatchCopy(std::span<const uint8_t> polygon, std::vector<uint8_t>& out) {
  out.assign(polygon.begin(), polygon.begin() + kMarkerOffset);
  out.insert(out.end(), kAlteredMarker.begin(), kAlteredMarker.end());
  out.insert(out.end(), polygon.begin() + kMarkerOffset, polygon.end());
  WriteWord(out, kLengthOffset,
            ReadUnsignedWord(out, kLengthOffset) + static_cast<int32_t>(kAlteredMarker.size()));
}

// Only the length is tested; the caller must know that the record is a patch copy.
std::optional<uint8_t> PatchCopyColour(std::span<const uint8_t> record) {
  if (record.size() <= kPatchCopyColourOffset) return std::nullopt;
  return record[kPatchCopyColourOffset];
}

LinePoint ReadLinePoint(std::span<const uint8_t> record, size_t k) {
  return {ReadSignedWord(record, PointOffset(k)), ReadSignedWord(record, PointOffset(k) + 2)};
}

void AppendDotRecord(LinePoint start, LinePoint end, uint8_t dots, std::vector<uint8_t>& out) {
  // Offsets count from the old end of out, which may already hold records. Bytes 3, 4, 9 and 10
  // keep the 0 from the resize.
  const size_t at = out.size();
  out.resize(at + kDotRecordLength, 0);
  out[at] = kDotRecordStart;
  WriteWord(out, at + 1, start.first);
  WriteWord(out, at + 5, start.second);
  WriteWord(out, at + 7, end.first);
  WriteWord(out, at + 11, end.second);
  out[at + 13] = dots;
}

}  // namespace vek
