/*
 * Checks a library file from its first word onwards and collects its patch table.
 * ReadLibraryLayout drives the work: PatchTableOffset finds the table, PatchAt reads one entry at
 * a time, and FindPatchCode and PatchOffsetInRange vet it before it is kept. The record body is
 * checked last. An empty result means success; after a damage text the layout may be partly
 * filled.
 */
#include "scenery/library_file.h"

#include <array>

#include "base/text.h"
#include "scenery/encoding.h"
#include "scenery/records.h"

namespace vek {

namespace {

// These character codes all lie above 20, so they cannot clash with the custom ranges
// FindPatchCode tests first.
constexpr std::array<PatchCode, 14> kLetterCodes = {{
    {'N', 4, "north coordinate"},
    {'n', 2, "north integer word"},
    {'E', 4, "east coordinate"},
    {'e', 2, "east integer word"},
    {'A', 4, "altitude"},
    {'a', 2, "altitude, last two bytes"},
    {'r', 2, "range"},
    {'s', 2, "scale"},
    {'h', 2, "heading"},
    {'p', 2, "pitch"},
    {'b', 2, "bank"},
    {'x', 2, "x offset"},
    {'y', 2, "y offset"},
    {'z', 2, "z offset"},
}};
// Codes 1 to 10 write a custom value as a byte, 11 to 20 as a word.
constexpr PatchCode kCustomByte = {1, 1, "custom value"};
constexpr PatchCode kCustomWord = {11, 2, "custom value"};

}  // namespace

// A custom range shares one entry: code 7 returns an entry whose own code is 1, so which custom
// value is meant must come from the file's byte.
const PatchCode* FindPatchCode(uint8_t code) {
  if (code >= 1 && code <= 10) return &kCustomByte;
  if (code >= 11 && code <= 20) return &kCustomWord;
  for (const PatchCode& c : kLetterCodes) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

std::optional<size_t> PatchTableOffset(std::span<const uint8_t> file) {
  const int16_t offset = ReadSignedWord(file, 0);
  // Words from 0x8000 up read as negative and fail here, as does the 0 read from an empty file.
  if (offset < static_cast<int16_t>(kLibraryRecordOffset) ||
      static_cast<size_t>(offset) >= file.size()) {
    return std::nullopt;
  }
  return static_cast<size_t>(offset);
}

std::optional<LibraryPatch> PatchAt(std::span<const uint8_t> file, size_t at) {
  if (at >= file.size()) return std::nullopt;
  // Tested before the entry length, because the end code may be the file's last byte with no
  // offset after it.
  if (file[at] == kPatchEndCode) return LibraryPatch{kPatchEndCode, 0};
  if (at + kPatchEntryLength > file.size()) return std::nullopt;
  return LibraryPatch{file[at], ReadSignedWord(file, at + 1)};
}

std::string TableOffsetDamage(int32_t tableOffset) {
  return "the patch table offset " + std::to_string(tableOffset) + " is out of range";
}

std::string PatchOffsetDamage(int16_t offset) {
  return "the patch offset " + std::to_string(offset) + " lies outside the record";
}

std::string ReadLibraryLayout(std::span<const uint8_t> file, LibraryLayout& layout) {
  if (file.empty()) return "the file is empty";
  if (file.size() >= kLibraryLengthLimit) return std::string(kLibraryTooLarge);
  const std::optional<size_t> table = PatchTableOffset(file);
  if (!table) return TableOffsetDamage(ReadSignedWord(file, 0));
  layout.tableOffset = *table;
  // Drops entries left by an earlier read into the same layout.
  layout.patches.clear();
  for (size_t at = *table;; at += kPatchEntryLength) {
    const std::optional<LibraryPatch> patch = PatchAt(file, at);
    if (!patch) return std::string(kNoEndCode);
    if (patch->code == kPatchEndCode) {
      layout.endCode = at;
      break;
    }
    if (FindPatchCode(patch->code) == nullptr) {
      return "the patch code" + IntegerForm(patch->code) + "is not supported";
    }
    if (!PatchOffsetInRange(patch->offset, *table)) return PatchOffsetDamage(patch->offset);
    layout.patches.push_back(*patch);
  }
  // The subtraction cannot wrap, since PatchTableOffset accepts nothing below 2. A table at 40
  // gives a body of 38 bytes.
  if (!IsStorableBody(file.subspan(kLibraryRecordOffset, *table - kLibraryRecordOffset))) {
    return std::string(kBadRecordHead);
  }
  return {};
}

}  // namespace vek
