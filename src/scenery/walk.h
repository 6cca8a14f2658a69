// The one walk over a scenery file: the header check, then the nine chains record by record, each
// record read through one window at its start. The report, vek-map and vek-dump read sceneries
// through it, so a file one of them refuses, all of them refuse with the same message.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "scenery/layout.h"
#include "scenery/records.h"
#include "scenery/store.h"

namespace vek {

inline constexpr std::string_view kBadSourceMessage = " Bad source file request...";

// The fields of a source header: size word, chain offsets and scenery centre.
struct SceneryHeader {
  uint64_t fileLength = 0;
  std::array<uint8_t, kMinimumHeaderLength> fields{};

  uint16_t sizeWord() const;
  uint16_t chainStart(int cls) const;
  std::span<const uint8_t, 4> eastBytes() const;
  std::span<const uint8_t, 4> northBytes() const;
};

// Why a scenery cannot be read; nothing when it can.
struct SceneryDamage {
  enum class Kind {
    kNone,
    kFileError,  // a read failed
    kBadSource,  // too short, too long, or a header that cannot hold its own fields
    kCorrupt,    // a record start that is no record (code and position say which)
    kFullClass,  // a class of more than 600 elements
  };
  Kind kind = Kind::kNone;
  FileError error = FileError::kNone;
  uint8_t code = 0;
  uint32_t position = 0;  // 0-based
  uint64_t fileLength = 0;
  uint16_t chainOneStart = 0;
  explicit operator bool() const { return kind != Kind::kNone; }
};

// The report's words for it: " Bad source file request...", the corrupt-file message, or the
// failure message of a read error or of a full class.
std::string DamageMessage(const SceneryDamage& damage);
// What is wrong, in a few words for a log line ("not a scenery file (49 bytes, too short)");
// empty for a read error, whose failure says it.
std::string DamageCause(const SceneryDamage& damage);

SceneryDamage ReadSceneryHeader(File& file, SceneryHeader& header);

struct WalkedRecord {
  int cls = 0;
  int number = 0;  // from 1 in each chain
  uint32_t position = 0;
  int32_t length = 0;
  // The class's window at the record's start (kClassLayouts); bytes past the file's end are 0.
  std::span<const uint8_t> window;
};

class ChainVisitor {
 public:
  virtual ~ChainVisitor() = default;
  // A file error returned here ends the walk with it.
  virtual FileError Element(const WalkedRecord& record) = 0;
  // After chain cls: the number of its elements and the offset of its terminator.
  virtual void ChainEnd(int /*cls*/, int /*count*/, uint32_t /*terminator*/) {}
};

// The walk, with the window of each record from window(position, room, error): a view of the
// class's window at the record's start, or an empty one after a file error.
template <class Visitor, class Window>
SceneryDamage WalkRecords(const SceneryHeader& header, Visitor& visitor, Window window) {
  std::array<uint8_t, 64> buffer{};
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const std::span<uint8_t> room(buffer.data(), kClassLayouts[static_cast<size_t>(cls)].window);
    uint32_t position = header.chainStart(cls);
    int count = 0;
    for (;;) {
      SceneryDamage damage;
      damage.position = position;
      FileError error = FileError::kNone;
      const std::span<const uint8_t> at = window(position, room, error);
      if (error != FileError::kNone) {
        damage.kind = SceneryDamage::Kind::kFileError;
        damage.error = error;
        return damage;
      }
      const RecordStep step = ClassifyRecord(at, position, header.fileLength);
      if (step.kind == RecordKind::kChainEnd) break;
      if (step.kind == RecordKind::kCorrupt) {
        damage.kind = SceneryDamage::Kind::kCorrupt;
        damage.code = step.code;
        return damage;
      }
      if (count == kMaxElements) {
        damage.kind = SceneryDamage::Kind::kFullClass;
        return damage;
      }
      const WalkedRecord record{cls, ++count, position, step.length, at};
      if (FileError e = visitor.Element(record); e != FileError::kNone) {
        damage.kind = SceneryDamage::Kind::kFileError;
        damage.error = e;
        return damage;
      }
      position += static_cast<uint32_t>(step.length);
    }
    visitor.ChainEnd(cls, count, position);
  }
  return {};
}

// Chains 1 to 9 in class order, each from its offset in the header to its terminator.
SceneryDamage WalkChains(File& file, const SceneryHeader& header, ChainVisitor& visitor);

// The window at position at the end of a file's bytes: a copy in room with 0 in place of what
// lies beyond.
std::span<const uint8_t> WindowAtEnd(std::span<const uint8_t> bytes, uint32_t position,
                                     std::span<uint8_t> room);
// The same walk over a file's bytes in memory. Inline, so that the report, whose visitor is of a
// final class, reaches its elements without a virtual call.
template <class Visitor>
SceneryDamage WalkChains(std::span<const uint8_t> bytes, const SceneryHeader& header,
                         Visitor& visitor) {
  return WalkRecords(header, visitor,
                     [bytes](uint32_t position, std::span<uint8_t> room, FileError&) {
                       // Inside the file the window is the file's own bytes.
                       if (position <= bytes.size() && bytes.size() - position >= room.size()) {
                         return bytes.subspan(position, room.size());
                       }
                       return WindowAtEnd(bytes, position, room);
                     });
}

// Reads like the walk: bytes past the end of the file read as 0.
FileError ReadZeroFilled(File& file, uint64_t position, std::span<uint8_t> out);

}  // namespace vek
