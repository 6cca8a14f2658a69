#include "scenery/records.h"

#include <algorithm>

#include "base/text.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

namespace {

// Where a record keeps its coordinates: a gate made by "patch" is a polygon copy.
const ClassLayout& PositionLayout(int cls, bool altered) {
  return kClassLayouts[static_cast<size_t>(altered && cls == kGateClass ? kPolygonClass : cls)];
}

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
  const ClassLayout& layout = PositionLayout(cls, view.altered);
  if (view.altered && cls == kNavaidClass) {
    // A radio record made by this system keeps its position in integer words.
    view.north = DecodeIntegerWord(window.subspan(kNorthWordOffset).first<2>());
    view.east = DecodeIntegerWord(window.subspan(kEastWordOffset).first<2>());
  } else {
    view.east = DecodeCoordinate(window.subspan(layout.eastOffset).first<4>());
    view.north = DecodeCoordinate(window.subspan(layout.northOffset).first<4>());
  }
  view.range = ReadSignedWord(window, kRangeOffset);
  const ClassLayout& own = kClassLayouts[static_cast<size_t>(cls)];
  if (own.colourOffset >= 0) {
    view.color = ColourNumber(window[static_cast<size_t>(own.colourOffset)]);
  }
  view.type = window[kTypeOffset];
  return view;
}

size_t PositionEnd(int cls, bool altered) {
  if (altered && cls == kNavaidClass) return kEastWordOffset + 2;
  const ClassLayout& layout = PositionLayout(cls, altered);
  return std::max(layout.eastOffset, layout.northOffset) + 4;
}

}  // namespace vek
