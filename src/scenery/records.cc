/*
 * Judges and decodes records from a window of bytes taken at their start. ClassifyRecord uses the
 * first byte and the length word to tell an element from a chain end or corruption.
 * DescribeElement reads an element's fields at the offsets kClassLayouts gives for its class, then
 * replaces the position where an altered element keeps it elsewhere.
 */
#include "scenery/records.h"

#include "base/text.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

RecordStep ClassifyRecord(std::span<const uint8_t> window, uint32_t position, uint64_t fileLength) {
  uint8_t code = window[0];
  if (code == kTerminator) return {RecordKind::kChainEnd, code, 0};
  if (code != kRecordStart) return {RecordKind::kCorrupt, code, 0};
  // A window holding just the first byte reads a length of 0 and counts as corrupt. The word is
  // signed, so 0x8000 and above turn negative and fail too.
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

ElementView DescribeElement(int cls, std::span<const uint8_t> window) {
  // No offset is checked here: cls must be 1 to 9, and a window of layout.window bytes covers all
  // the reads below.
  const ClassLayout& layout = kClassLayouts[static_cast<size_t>(cls)];
  ElementView view;
  view.altered = window[kMarkerOffset] == kAlteredMarker[0] &&
                 window[kMarkerOffset + 1] == kAlteredMarker[1] &&
                 window[kMarkerOffset + 2] == kAlteredMarker[2];
  view.east = DecodeCoordinate(window.subspan(layout.eastOffset).first<4>());
  view.north = DecodeCoordinate(window.subspan(layout.northOffset).first<4>());
  if (view.altered && cls == kNavaidClass) {
    // A radio record made by this system keeps its position in integer words.
    view.north = DecodeIntegerWord(window.subspan(3).first<2>());
    // North comes before east in this form, the reverse of the order in the layout table.
    view.east = DecodeIntegerWord(window.subspan(5).first<2>());
  } else if (view.altered && cls == kGateClass) {
    // A gate made by "patch" is a polygon copy.
    view.east = DecodeCoordinate(window.subspan(11).first<4>());
    view.north = DecodeCoordinate(window.subspan(19).first<4>());
  }
  view.range = ReadSignedWord(window, kRangeOffset);
  if (layout.colourOffset >= 0) {
    // The high four bits are dropped: 0x2C gives colour 12.
    view.color = static_cast<int16_t>(window[static_cast<size_t>(layout.colourOffset)] & 0x0F);
  }
  view.type = window[kTypeOffset];
  return view;
}

}  // namespace vek
