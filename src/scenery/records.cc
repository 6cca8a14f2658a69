#include "scenery/records.h"

#include "base/text.h"

namespace vek {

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

size_t PositionEnd(int cls, bool altered) {
  if (altered && cls == kNavaidClass) return kEastWordOffset + 2;
  const ClassLayout& layout = PositionLayout(cls, altered);
  return std::max(layout.eastOffset, layout.northOffset) + 4;
}

}  // namespace vek
