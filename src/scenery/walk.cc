/*
 * Reads a scenery's header, walks its chains from a file and puts any damage found into words.
 * ReadSceneryHeader must succeed first, because WalkChains takes the chain offsets and file length
 * from the header it fills. Both read through ReadZeroFilled, while WindowAtEnd gives the
 * in-memory walk the same zeros past the end.
 */
#include "scenery/walk.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/items.h"
#include "scenery/encoding.h"
#include "scenery/records.h"
#include "scenery/store.h"

namespace vek {

uint16_t SceneryHeader::sizeWord() const { return ReadUnsignedWord(fields, kSizeWordOffset); }

uint16_t SceneryHeader::chainStart(int cls) const {
  return ReadUnsignedWord(fields, ChainOffsetField(cls));
}

// The view points into this header's fields, so it must not outlive the header.
std::span<const uint8_t, 4> SceneryHeader::eastBytes() const {
  return std::span(fields).subspan<kCentreEastOffset, 4>();
}

std::span<const uint8_t, 4> SceneryHeader::northBytes() const {
  return std::span(fields).subspan<kCentreNorthOffset, 4>();
}

std::string DamageMessage(const SceneryDamage& damage) {
  switch (damage.kind) {
    case SceneryDamage::Kind::kNone:
      return {};
    case SceneryDamage::Kind::kFileError:
      return FailureText(FailureFor(damage.error));
    case SceneryDamage::Kind::kBadSource:
      return std::string(kBadSourceMessage);
    case SceneryDamage::Kind::kCorrupt:
      return CorruptFileMessage(damage.code, damage.position);
    case SceneryDamage::Kind::kFullClass:
      return FailureText(Failure::kSubscriptOutOfRange);
  }
  return {};
}

std::string DamageCause(const SceneryDamage& damage) {
  switch (damage.kind) {
    case SceneryDamage::Kind::kNone:
    case SceneryDamage::Kind::kFileError:
      return {};
    case SceneryDamage::Kind::kBadSource:
      if (damage.fileLength < kMinimumSourceLength) {
        return "not a scenery file (" + std::to_string(damage.fileLength) + " bytes, too short)";
      }
      if (damage.fileLength > kMaximumFileLength) {
        return "not a scenery file (larger than 65535 bytes)";
      }
      // Both length tests have passed here, so the chain offset is what made the header
      // unreadable.
      return "not a scenery file (its first chain starts at " +
             std::to_string(damage.chainOneStart) + ", inside the header)";
    case SceneryDamage::Kind::kCorrupt:
      return std::string(TrimBlanks(DamageMessage(damage)));
    case SceneryDamage::Kind::kFullClass:
      return std::string(kClassFull);
  }
  return {};
}

FileError ReadZeroFilled(File& file, uint64_t position, std::span<uint8_t> out) {
  size_t got = 0;
  FileError error = file.ReadAt(position, out, &got);
  // A short read leaves zeros behind the bytes it got: with 12 bytes left, a 30-byte window ends
  // in 18 zeros. A chain that reaches the file's end without a terminator thus meets code 0 and
  // counts as corrupt.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(got, out.size())), out.end(),
            uint8_t{0});
  return error;
}

SceneryDamage ReadSceneryHeader(File& file, SceneryHeader& header) {
  SceneryDamage damage;
  if (FileError e = file.Length(&header.fileLength); e != FileError::kNone) {
    damage.kind = SceneryDamage::Kind::kFileError;
    damage.error = e;
    return damage;
  }
  if (FileError e = ReadZeroFilled(file, 0, header.fields); e != FileError::kNone) {
    damage.kind = SceneryDamage::Kind::kFileError;
    damage.error = e;
    return damage;
  }
  // The fields are read before this test because it needs the first chain's offset; in a file too
  // short to hold them the missing bytes are 0.
  if (!IsReadableSource(header.fileLength, header.chainStart(1))) {
    damage.kind = SceneryDamage::Kind::kBadSource;
    damage.fileLength = header.fileLength;
    damage.chainOneStart = header.chainStart(1);
  }
  return damage;
}

SceneryDamage WalkChains(File& file, const SceneryHeader& header, ChainVisitor& visitor) {
  // Each record is read into the same room, so a visitor must copy what it wants to keep of a
  // window before it returns.
  return WalkRecords(header, visitor,
                     [&file](uint32_t position, std::span<uint8_t> room, FileError& error) {
                       error = ReadZeroFilled(file, position, room);
                       return std::span<const uint8_t>(room);
                     });
}

std::span<const uint8_t> WindowAtEnd(std::span<const uint8_t> bytes, uint32_t position,
                                     std::span<uint8_t> room) {
  // A position at or past the end gives 0 here instead of wrapping round. With 100 bytes, position
  // 90 and a room of 16, 10 bytes are copied and 6 zeros follow. The room must hold all the bytes
  // left, as it does when the in-memory walk calls this.
  const size_t inside = position < bytes.size() ? bytes.size() - position : 0;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - inside), inside,
              room.begin());
  std::fill(room.begin() + static_cast<std::ptrdiff_t>(inside), room.end(), uint8_t{0});
  return room;
}

}  // namespace vek
