#include "scenery/store.h"

#include <algorithm>
#include <functional>

#include "base/fatal.h"

namespace vek {

namespace {
// Bodies no element holds any more are dropped from memory, once written, when the bodies kept
// pass this; those some element holds stay, at most what a created file can hold.
constexpr size_t kKeptLimit = 256 * 1024;
constexpr size_t kKeptAtFirst = 64 * 1024;
}  // namespace

const ElementEntry ElementStore::kEmptyEntry{};

ElementStore::ElementStore() {
  for (int cls = 1; cls <= kClassCount; ++cls) {
    Class(cls).label = kClassLayouts[static_cast<size_t>(cls)].label;
  }
}

std::span<const uint8_t> ElementStore::ElementBytes(int cls, int number) const {
  const ElementEntry& entry = Entry(cls, number);
  if (entry.replacement > 0) {
    const size_t row = entry.replacement;
    return std::span(kept_).subspan(keptAt_[row], Replacement(static_cast<int>(row)).length);
  }
  if (entry.end < entry.start) return {};
  // Bodies lie inside the source the report read; one outside it was never indexed from it.
  if (entry.end >= source_.size()) Fail(Failure::kAccessError, {}, "a body outside the source");
  return source_.subspan(entry.start, entry.end - entry.start + 1);
}

void ElementStore::GetElement(int cls, int number, Body& out) const {
  const std::span<const uint8_t> bytes = ElementBytes(cls, number);
  out.assign(bytes.begin(), bytes.end());
}

Body ElementStore::GetElement(int cls, int number) const {
  Body body;
  GetElement(cls, number, body);
  return body;
}

std::span<const uint8_t> ElementStore::ElementStretch(int cls, int first, int last,
                                                      int* taken) const {
  *taken = 1;
  const ElementEntry& head = Entry(cls, first);
  if (head.replacement > 0 || head.end < head.start) return ElementBytes(cls, first);
  uint32_t end = head.end;
  // Entry by entry through each piece of the table; a piece not made holds no body.
  for (int number = first + 1; number <= last;) {
    const std::unique_ptr<EntryPiece>& piece = Piece(cls, number);
    if (!piece) break;
    const size_t from = static_cast<size_t>(number) % kPieceEntries;
    const size_t to = std::min(kPieceEntries, from + static_cast<size_t>(last - number) + 1);
    size_t at = from;
    for (; at < to; ++at) {
      const ElementEntry& next = (*piece)[at];
      if (next.replacement > 0 || next.end < next.start || next.start != end + 1) break;
      end = next.end;
    }
    *taken += static_cast<int>(at - from);
    if (at < to) break;
    number += static_cast<int>(at - from);
  }
  if (end >= source_.size()) Fail(Failure::kAccessError, {}, "a body outside the source");
  return source_.subspan(head.start, end - head.start + 1);
}

std::span<const uint8_t> ElementStore::HeaderBytes() const {
  const std::span<const uint8_t> own = source_.first(std::min(headerBlock.size(), source_.size()));
  return std::equal(headerBlock.begin(), headerBlock.end(), own.begin(), own.end())
             ? own
             : std::span<const uint8_t>(headerBlock);
}

std::span<const uint8_t> ElementStore::TerminatorBytes(int cls) const {
  static constexpr uint8_t kOwn = kTerminator;
  const uint32_t at = Class(cls).cursor;
  return at < source_.size() && source_[at] == kTerminator ? source_.subspan(at, 1)
                                                           : std::span(&kOwn, 1);
}

void ElementStore::CheckStore(int cls, size_t bodyLength, int32_t sizeDelta) const {
  if (rowsInUse_ >= kMaxReplacements) {
    Fail(Failure::kSubscriptOutOfRange, {}, "more than 600 bodies stored in one run");
  }
  if (bodyLength > kMaxBodyLength) Fail(Failure::kOverflow, {}, "an element over 32767 bytes");
  // The sum is made in 64 bits so that neither a negative delta nor a large one wraps: 65000 plus
  // 600 is 65600 and is refused.
  auto fits = [sizeDelta](uint32_t value) {
    int64_t moved = static_cast<int64_t>(value) + sizeDelta;
    return moved >= 0 && moved <= kMaximumFileLength;
  };
  static constexpr std::string_view kTooLong = "the created file would pass 65535 bytes";
  if (!fits(sizeWord)) Fail(Failure::kOverflow, {}, kTooLong);
  // A class's own chain start stays put when its elements change size; only the chains behind it
  // move.
  for (int m = cls + 1; m <= kClassCount; ++m) {
    if (!fits(Class(m).chainStart)) Fail(Failure::kOverflow, {}, kTooLong);
  }
}

void ElementStore::WriteHeaderWord(size_t offset, uint32_t value) {
  // A word that would not fit whole in the header copy is not written at all.
  if (offset + 1 >= headerBlock.size()) return;
  headerBlock[offset] = static_cast<uint8_t>(value % 256);
  headerBlock[offset + 1] = static_cast<uint8_t>(value / 256);
}

void ElementStore::StoreElement(int cls, int number, std::span<const uint8_t> body,
                                int32_t sizeDelta) {
  CheckStore(cls, body.size(), sizeDelta);
  if (temporary_ == nullptr) Fail(Failure::kAccessError);
  // A body that is a view of a kept one would move with the bytes kept.
  Body copy;
  const std::less<const uint8_t*> before;
  if (!body.empty() && !kept_.empty() && !before(body.data(), kept_.data()) &&
      before(body.data(), kept_.data() + kept_.size())) {
    copy.assign(body.begin(), body.end());
    body = copy;
  }
  if (kept_.size() + body.size() + 1 > kKeptLimit) {
    WritePending();
    DropSupersededBodies();
  }
  // Room for the bodies and rows of most runs at once, so that they are not copied as they grow.
  if (kept_.capacity() == 0) kept_.reserve(kKeptAtFirst);
  if (replacements_.empty()) {
    replacements_.reserve(kMaxReplacements + 1);
    keptAt_.reserve(kMaxReplacements + 1);
    replacements_.emplace_back();
    keptAt_.emplace_back();
  }
  ++rowsInUse_;
  keptAt_.push_back(static_cast<uint32_t>(kept_.size()));
  kept_.insert(kept_.end(), body.begin(), body.end());
  kept_.push_back(0);  // the byte after the body, never written where the file held one
  ReplacementEntry& entry = replacements_.emplace_back();
  entry.position = appendOffset_;
  entry.length = static_cast<uint32_t>(body.size());
  // One byte after each body stays unwritten.
  appendOffset_ += entry.length + 1;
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
  // StoreElement sets only the replacement, so the other fields are cleared here.
  Entry(cls, number) = ElementEntry{};
  // There is no earlier body, so the file grows by the full size.
  StoreElement(cls, number, body, static_cast<int32_t>(body.size()));
  Class(cls).count = static_cast<int16_t>(number);
  return number;
}

FileError ElementStore::WritePendingBytes() {
  FileError error = FileError::kNone;
  // The file ends with the last body that has bytes; the byte after it is not written.
  uint32_t end = writtenEnd_;
  for (int row = firstUnwrittenRow_; row <= rowsInUse_; ++row) {
    const ReplacementEntry& r = Replacement(row);
    if (r.length > 0) end = r.position + r.length;
  }
  if (end > writtenEnd_ && temporary_ != nullptr) {
    if (!temporaryLength_) {
      uint64_t length = 0;
      error = temporary_->Length(&length);
      temporaryLength_ = length;
    }
    // Below the file's earlier end the byte after each body keeps what the file held there, so
    // each body is written alone; beyond it the file reads 0 where nothing was written, as the
    // kept bytes hold, and the rest goes in one write.
    uint32_t at = writtenEnd_;
    for (int row = firstUnwrittenRow_; row <= rowsInUse_ && error == FileError::kNone; ++row) {
      const ReplacementEntry& r = Replacement(row);
      if (r.position + r.length >= *temporaryLength_) break;
      if (r.length > 0) {
        error = temporary_->WriteAt(r.position, std::span(kept_).subspan(keptAt_[row], r.length));
      }
      at = r.position + r.length + 1;
    }
    if (error == FileError::kNone && end > at) {
      error = temporary_->WriteAt(at, std::span(kept_).subspan(unwrittenAt_ + (at - writtenEnd_),
                                                               end - at));
    }
    *temporaryLength_ = std::max<uint64_t>(*temporaryLength_, end);
  }
  writtenEnd_ = appendOffset_;
  unwrittenAt_ = kept_.size();
  firstUnwrittenRow_ = static_cast<int16_t>(rowsInUse_ + 1);
  return error;
}

void ElementStore::WritePending() { Require(WritePendingBytes(), temporaryName_); }

void ElementStore::AbandonPending() { (void)WritePendingBytes(); }

void ElementStore::DropSupersededBodies() {
  std::vector<uint8_t> kept;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    for (int number = 1; number <= kMaxElements; ++number) {
      const ElementEntry& entry = Entry(cls, number);
      if (entry.replacement == 0) continue;
      const size_t row = entry.replacement;
      const auto from = kept_.begin() + keptAt_[row];
      keptAt_[row] = static_cast<uint32_t>(kept.size());
      kept.insert(kept.end(), from, from + Replacement(static_cast<int>(row)).length);
    }
  }
  kept_ = std::move(kept);
  unwrittenAt_ = kept_.size();
}

}  // namespace vek
