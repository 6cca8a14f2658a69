#include "scenery/store.h"

#include "base/fatal.h"

namespace vek {

ElementStore::ElementStore() {
  for (int cls = 1; cls <= kClassCount; ++cls) {
    Class(cls).label = kClassLayouts[static_cast<size_t>(cls)].label;
  }
}

int ElementStore::IndexElement(int cls, const ElementEntry& entry) {
  ClassInfo& info = Class(cls);
  if (info.count >= kMaxElements) Fail(Failure::kSubscriptOutOfRange, {}, kClassFull);
  ++info.count;
  ++info.indexed;
  Entry(cls, info.count) = entry;
  return info.count;
}

void ElementStore::GetElement(int cls, int number, Body& out) const {
  const ElementEntry& entry = Entry(cls, number);
  File* file = source_;
  uint64_t position = entry.start;
  size_t length = entry.end >= entry.start ? entry.end - entry.start + 1 : 0;
  if (entry.replacement > 0) {
    const ReplacementEntry& row = Replacement(entry.replacement);
    file = temporary_;
    position = row.position;
    length = row.length;
  }
  const std::string& name = entry.replacement > 0 ? temporaryName_ : sourceName_;
  out.resize(length);
  if (length == 0) return;
  size_t got = 0;
  if (file == nullptr) Fail(Failure::kAccessError);
  Require(file->ReadAt(position, out, &got), name);
  // Bodies lie inside their file; a short read means the file changed or failed under us.
  if (got != length) Fail(Failure::kAccessError, name, "shorter than its index says");
}

Body ElementStore::GetElement(int cls, int number) const {
  Body body;
  GetElement(cls, number, body);
  return body;
}

void ElementStore::CheckStore(int cls, size_t bodyLength, int32_t sizeDelta) const {
  if (rowsInUse_ >= kMaxReplacements) {
    Fail(Failure::kSubscriptOutOfRange, {}, "more than 600 bodies stored in one run");
  }
  if (bodyLength > kMaxBodyLength) Fail(Failure::kOverflow, {}, "an element over 32767 bytes");
  auto fits = [sizeDelta](uint32_t value) {
    int64_t moved = static_cast<int64_t>(value) + sizeDelta;
    return moved >= 0 && moved <= kMaximumFileLength;
  };
  static constexpr std::string_view kTooLong = "the created file would pass 65535 bytes";
  if (!fits(sizeWord)) Fail(Failure::kOverflow, {}, kTooLong);
  for (int m = cls + 1; m <= kClassCount; ++m) {
    if (!fits(Class(m).chainStart)) Fail(Failure::kOverflow, {}, kTooLong);
  }
}

void ElementStore::WriteHeaderWord(size_t offset, uint32_t value) {
  if (offset + 1 >= headerBlock.size()) return;
  headerBlock[offset] = static_cast<uint8_t>(value % 256);
  headerBlock[offset + 1] = static_cast<uint8_t>(value / 256);
}

void ElementStore::StoreElement(int cls, int number, std::span<const uint8_t> body,
                                int32_t sizeDelta) {
  CheckStore(cls, body.size(), sizeDelta);
  if (temporary_ == nullptr) Fail(Failure::kAccessError);
  if (!body.empty()) Require(temporary_->WriteAt(appendOffset_, body), temporaryName_);
  ++rowsInUse_;
  ReplacementEntry& row = replacements_[static_cast<size_t>(rowsInUse_)];
  row.position = appendOffset_;
  row.length = static_cast<uint32_t>(body.size());
  // One byte after each body stays unwritten.
  appendOffset_ += row.length + 1;
  Entry(cls, number).replacement = static_cast<uint16_t>(rowsInUse_);
  sizeWord = static_cast<uint32_t>(static_cast<int64_t>(sizeWord) + sizeDelta);
  WriteHeaderWord(kSizeWordOffset, sizeWord);
  for (int m = cls + 1; m <= kClassCount; ++m) {
    ClassInfo& info = Class(m);
    info.chainStart = static_cast<uint32_t>(static_cast<int64_t>(info.chainStart) + sizeDelta);
    WriteHeaderWord(ChainOffsetField(m), info.chainStart);
  }
}

int ElementStore::AppendElement(int cls, std::span<const uint8_t> body) {
  if (Class(cls).count >= kMaxElements) Fail(Failure::kSubscriptOutOfRange, {}, kClassFull);
  // The count grows only once the body is stored, so a failed store leaves the class as it was.
  const int number = Class(cls).count + 1;
  Entry(cls, number) = ElementEntry{};
  StoreElement(cls, number, body, static_cast<int32_t>(body.size()));
  Class(cls).count = static_cast<int16_t>(number);
  return number;
}

}  // namespace vek
