/*
 * Tracks where the current body of each element lies and keeps the header in step with changes. An
 * entry whose replacement is 0 points into the source; any other value is a row of replacements_,
 * whose bytes wait in pending_ until WritePendingBytes moves them to the temporary file.
 * StoreElement checks the limits, queues the body, points the entry at its new row and shifts the
 * size word and the later chain starts. Attach must supply the temporary file before anything is
 * stored.
 */
#include "scenery/store.h"

#include <algorithm>
#include <new>

#include "base/fatal.h"

namespace vek {

namespace {
// Bodies of one instruction written at once up to this much; a body is at most 32,767 bytes.
constexpr size_t kPendingLimit = 64 * 1024;
}  // namespace

// The zeros from calloc equal the default values of ElementEntry, so an entry not yet filled has
// replacement 0.
ElementStore::ElementStore()
    : entries_(static_cast<EntryTable*>(std::calloc(1, sizeof(EntryTable)))) {
  if (!entries_) throw std::bad_alloc();
  for (int cls = 1; cls <= kClassCount; ++cls) {
    Class(cls).label = kClassLayouts[static_cast<size_t>(cls)].label;
  }
}

// Element numbers start at 1, so the count is raised before it serves as the index. A full class
// stops before either counter changes.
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
  // Both ends are inclusive: 100 to 109 is 10 bytes. An end below the start means an empty body.
  size_t length = entry.end >= entry.start ? entry.end - entry.start + 1 : 0;
  // firstPendingRow_ is at least 1, so an unchanged element, with replacement 0, cannot enter this
  // branch.
  if (entry.replacement >= firstPendingRow_) {
    // Stored during this instruction and not written yet.
    const ReplacementEntry& row = Replacement(entry.replacement);
    // Row positions are offsets in the temporary file: with pendingStart_ at 500, position 511 is
    // index 11 of pending_.
    const auto from = pending_.begin() + (row.position - pendingStart_);
    out.assign(from, from + row.length);
    return;
  }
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

int ElementStore::GetElements(int cls, int first, int last, size_t limit, Body& out) const {
  const ElementEntry& head = Entry(cls, first);
  if (head.replacement > 0 || head.end < head.start) {
    GetElement(cls, first, out);
    return 1;
  }
  // One read for a stretch of the source in place of one for each body.
  uint32_t end = head.end;
  int taken = 1;
  while (first + taken <= last) {
    const ElementEntry& next = Entry(cls, first + taken);
    // A stretch ends at a replaced or empty element, at a gap, or at the limit. With 100 to 109
    // taken, 110 to 129 still fits a limit of 30, since 129 - 100 + 1 = 30.
    if (next.replacement > 0 || next.end < next.start || next.start != end + 1 ||
        next.end - head.start + 1 > limit) {
      break;
    }
    end = next.end;
    ++taken;
  }
  if (taken == 1) {
    GetElement(cls, first, out);
    return 1;
  }
  const size_t length = end - head.start + 1;
  out.resize(length);
  size_t got = 0;
  if (source_ == nullptr) Fail(Failure::kAccessError);
  Require(source_->ReadAt(head.start, out, &got), sourceName_);
  if (got != length) Fail(Failure::kAccessError, sourceName_, "shorter than its index says");
  return taken;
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

// The caller must pass as sizeDelta the change from the element's current length. Each call takes
// a new row, so storing one element twice uses two of the 600.
void ElementStore::StoreElement(int cls, int number, std::span<const uint8_t> body,
                                int32_t sizeDelta) {
  CheckStore(cls, body.size(), sizeDelta);
  if (temporary_ == nullptr) Fail(Failure::kAccessError);
  // The queue is emptied before the body is added, and the largest body with its extra byte,
  // 32768, fits an empty queue.
  if (pending_.size() + body.size() + 1 > kPendingLimit) WritePending();
  if (pending_.empty()) pendingStart_ = appendOffset_;
  // The byte after the body is filled in when the bodies are written.
  pending_.insert(pending_.end(), body.begin(), body.end());
  pending_.push_back(0);
  // The end leaves out the extra byte and ignores empty bodies. Storing 10 bytes and then none
  // from offset 0 leaves pendingEnd_ at 10 and appendOffset_ at 12.
  if (!body.empty()) pendingEnd_ = appendOffset_ + static_cast<uint32_t>(body.size());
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
  // StoreElement sets only the replacement, so the other fields are cleared here.
  Entry(cls, number) = ElementEntry{};
  // There is no earlier body, so the file grows by the full size.
  StoreElement(cls, number, body, static_cast<int32_t>(body.size()));
  Class(cls).count = static_cast<int16_t>(number);
  return number;
}

FileError ElementStore::WritePendingBytes() {
  const size_t size = pendingEnd_ > pendingStart_ ? pendingEnd_ - pendingStart_ : 0;
  FileError error = FileError::kNone;
  if (size > 0 && temporary_ != nullptr) {
    // The byte after each body is not written over: below the file's end it keeps what the
    // file held there, beyond it the file reads 0, as a gap in a file does.
    if (!temporaryLength_) {
      uint64_t length = 0;
      error = temporary_->Length(&length);
      temporaryLength_ = length;
    }
    if (error == FileError::kNone && pendingStart_ < *temporaryLength_) {
      // Only the part of the stretch that the file already covers is read back.
      const size_t overlap =
          static_cast<size_t>(std::min<uint64_t>(size, *temporaryLength_ - pendingStart_));
      std::vector<uint8_t> old(overlap);
      size_t got = 0;
      error = temporary_->ReadAt(pendingStart_, old, &got);
      for (int row = firstPendingRow_; row <= rowsInUse_; ++row) {
        const ReplacementEntry& r = Replacement(row);
        const size_t gap = r.position + r.length - pendingStart_;
        // A gap past the bytes read keeps the 0 that StoreElement queued.
        if (gap < got) pending_[gap] = old[gap];
      }
    }
    if (error == FileError::kNone)
      error = temporary_->WriteAt(pendingStart_, {pending_.data(), size});
    *temporaryLength_ = std::max<uint64_t>(*temporaryLength_, pendingEnd_);
  }
  // The queue is dropped even after a failure, so a later call does not try the same bytes again.
  pending_.clear();
  pendingEnd_ = pendingStart_ = appendOffset_;
  // From here on GetElement looks for these rows in the temporary file.
  firstPendingRow_ = static_cast<int16_t>(rowsInUse_ + 1);
  return error;
}

void ElementStore::WritePending() { Require(WritePendingBytes(), temporaryName_); }

void ElementStore::AbandonPending() { (void)WritePendingBytes(); }

}  // namespace vek
