// Layout of a library object file: the offset L of its patch table, the element record at offsets
// 2 to L - 1, then the patch table: entries of three bytes (a patch code and the file offset it
// writes at), ended by the code 255. Bytes after the end code are not read. The "library"
// instruction places such a record; vek-dump shows and writes the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// A library file is shorter than this.
inline constexpr uint64_t kLibraryLengthLimit = 32768;
inline constexpr size_t kLibraryRecordOffset = 2;
inline constexpr size_t kPatchEntryLength = 3;
inline constexpr uint8_t kPatchEndCode = 255;

struct LibraryPatch {
  uint8_t code = 0;
  int16_t offset = 0;  // from the start of the file
};

// What a patch code writes: how many bytes, and from which parameter.
struct PatchCode {
  uint8_t code;
  size_t width;
  std::string_view writes;  // "north coordinate"; for codes 1 to 20 "custom value"
};

// nullptr for a code the placement does not know.
const PatchCode* FindPatchCode(uint8_t code);

// L, when it lies inside the file after its own word (2 <= L < the file's length).
std::optional<size_t> PatchTableOffset(std::span<const uint8_t> file);
// The entry at offset at of the table, its code 255 for the end; nothing when the file ends
// before the entry does.
std::optional<LibraryPatch> PatchAt(std::span<const uint8_t> file, size_t at);
// A patch writes from an offset of the working copy: the file's first L + 1 bytes.
constexpr bool PatchOffsetInRange(int16_t offset, size_t tableOffset) {
  return offset >= 0 && static_cast<size_t>(offset) <= tableOffset;
}

// Why a library file is damaged, in the words the "library" instruction stops with.
inline constexpr std::string_view kLibraryTooLarge = "32768 bytes or more";
inline constexpr std::string_view kNoEndCode = "no end code before the end of the file";
inline constexpr std::string_view kBadRecordHead = "the record head is not > and its length";
std::string TableOffsetDamage(int32_t tableOffset);
std::string PatchOffsetDamage(int16_t offset);

struct LibraryLayout {
  size_t tableOffset = 0;
  std::vector<LibraryPatch> patches;  // without the end code
  size_t endCode = 0;                 // its offset; the bytes after it are not read
};

// The layout of a whole library file, or why it is damaged: a damage above (the record's head as
// it stands in the file), or a patch code the placement does not know.
std::string ReadLibraryLayout(std::span<const uint8_t> file, LibraryLayout& layout);

}  // namespace vek
