// Bytes in memory read through the same interface as a file (platform.h), for the tools and tests
// that walk a scenery they hold (scenery/walk.h).
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "base/platform.h"

namespace vek {

// Serves reads straight from a borrowed byte span, which is not copied and so must outlive the
// object, and refuses writes with kAccessError.
class SpanFile : public File {
 public:
  explicit SpanFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  FileError Length(uint64_t* length) override {
    *length = bytes_.size();
    return FileError::kNone;
  }
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    // A read at or past the end succeeds with 0 bytes, and the test keeps the subtraction from
    // wrapping. With 10 bytes, position 8 and room for 4, got becomes 2.
    if (position < bytes_.size()) {
      *got = std::min(out.size(), static_cast<size_t>(bytes_.size() - position));
      std::memcpy(out.data(), bytes_.data() + position, *got);
    }
    return FileError::kNone;
  }
  FileError WriteAt(uint64_t, std::span<const uint8_t>) override { return FileError::kAccessError; }
  bool TryLockExclusive() override { return true; }
  FileError Close() override { return FileError::kNone; }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace vek
