/*
 * Builds an element from a library file: the file is read whole into run.body, its front part is
 * copied to run.rebuilt, and the patch table behind the record says which offsets get which
 * parameter bytes. BytesFor turns each code into at most four bytes, and the placement loop writes
 * them into the copy until the end code. Offsets count from the start of the file, which is why
 * the copy keeps the leading length word. The parameters are reset after the record is appended;
 * damage stops the run before the store changes.
 */
#include "instructions/generate/library.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "run/args.h"
#include "run/names.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/library_file.h"
#include "scenery/records.h"

namespace vek {

namespace {

// A custom value from 0.4 to 0.6 (single precision) is one that was never set.
constexpr float kUnsetLow = 0.4F;
constexpr float kUnsetHigh = 0.6F;

// What one table entry writes; a count of 0 leaves the record's own bytes in place.
struct PatchBytes {
  std::array<uint8_t, 4> bytes{};
  size_t count = 0;
};

// The span must hold at most four bytes, the size of the array it is copied to.
PatchBytes Bytes(std::span<const uint8_t> bytes) {
  PatchBytes patch;
  std::copy(bytes.begin(), bytes.end(), patch.bytes.begin());
  patch.count = bytes.size();
  return patch;
}

PatchBytes Word(int32_t n) { return Bytes(WordOf(n)); }

// A coordinate that was never set is written as zero bytes.
CoordinateBytes PositionBytes(const std::optional<CoordinateBytes>& coordinate) {
  return coordinate.value_or(CoordinateBytes{});
}

[[noreturn]] void StopDamaged(Run& run, const std::string& path, std::string_view reason) {
  StopWithMessage(run, "Library file (" + path + ") is damaged: " + std::string(reason));
}

// The whole library file into data; a missing or empty one is the "Can't find" stop.
void ReadLibraryFile(Run& run, const std::string& path, Body& data) {
  const std::string cantFind = "Can't find scenery file (" + path + "), please check";
  std::unique_ptr<File> file;
  // Opened for reading only, so that a missing file is not left behind empty.
  FileError error = run.platform.files.Open(path, OpenMode::kRead, &file);
  // Just these two errors give the "Can't find" message with their own cause; the others go
  // through Require below.
  if (error == FileError::kFileNotFound || error == FileError::kPathNotFound) {
    StopWithMessage(run, cantFind, path,
                    error == FileError::kFileNotFound ? "no such file" : "no such directory");
  }
  Require(error, path, "no library file was named");
  CheckReadFile(run, *file, path);
  uint64_t length = 0;
  Require(file->Length(&length), path);
  if (length == 0) StopWithMessage(run, cantFind, path, "empty file");
  if (length >= kLibraryLengthLimit) StopDamaged(run, path, kLibraryTooLarge);
  data.resize(length);
  size_t got = 0;
  Require(file->ReadAt(0, data, &got), path);
  // The read can end without an error and still be short, so the count is compared as well.
  if (got != length) Fail(Failure::kAccessError, path, "cannot be read whole");
  (void)file->Close();
}

// The bytes that code writes; none for a custom value or scale that was not set.
PatchBytes BytesFor(Run& run, const std::string& path, uint8_t code) {
  ParameterState& p = run.parameters;
  // Codes 1 to 20 are indexes into customValues: 1 to 10 write one byte, 11 to 20 a word. A value
  // of 7 is one byte under code 3 and two under code 13.
  if (code >= 1 && code <= 20) {
    const float value = p.customValues[code];
    if (value >= kUnsetLow && value <= kUnsetHigh) return {};
    const bool isByte = code <= 10;
    const ValueRange range = isByte ? kByteValues : kSignedWordValues;
    const double v = value;
    // A magnitude of 1e9 or more, or a NaN, is not converted, as it might not fit 32 bits; a
    // number just above the range takes its place and fails the test below.
    const int32_t n = std::fabs(v) < 1e9 ? ToInteger32(v) : range.highest + 1;
    if (!range.Holds(n)) {
      StopWithMessage(run, "Library file (" + path + "): custom value " + std::to_string(code) +
                               " (" + std::string(TrimBlanks(SingleForm(value))) +
                               ") does not fit " + (isByte ? "a byte" : "a 16-bit word"));
    }
    return isByte ? Bytes(std::array<uint8_t, 1>{static_cast<uint8_t>(n)}) : Word(n);
  }
  // 'N', 'E' and 'A' write the stored bytes in full, their small letters just the word
  // IntegerWordOf takes from them.
  switch (code) {
    case 'N':
      return Bytes(PositionBytes(p.northBytes));
    case 'n':
      return Bytes(IntegerWordOf(p.northBytes));
    case 'E':
      return Bytes(PositionBytes(p.eastBytes));
    case 'e':
      return Bytes(IntegerWordOf(p.eastBytes));
    case 'A':
      return Bytes(p.altitudeBytes);
    case 'a':
      return Bytes(IntegerWordOf(p.altitudeBytes));
    case 'r':
      // The default is stored in the parameters, not just written, so a second 'r' entry gives the
      // same 128.
      if (p.range < 0) p.range = 128;
      return Word(p.range);
    case 's':
      // A scale of -1 means not set, and the record keeps the scale it came with.
      return p.scale == -1 ? PatchBytes{} : Word(p.scale);
    case 'h':
      return Bytes(p.headingBytes);
    case 'p':
      return Bytes(p.pitchBytes);
    case 'b':
      return Bytes(p.bankBytes);
    case 'x':
      return Bytes(p.xBytes);
    case 'y':
      return Bytes(p.yBytes);
    case 'z':
      return Bytes(p.zBytes);
    default:
      break;
  }
  StopWithMessage(run, "case:" + IntegerForm(code) + "not supported.  Sorry.");
}

}  // namespace

void PlaceLibraryObject(Run& run) {
  RequireReport(run);
  ParameterState& p = run.parameters;
  // A class outside 1 to kClassCount falls back to the gate class.
  const int cls = p.objectClass < 1 || p.objectClass > kClassCount ? kGateClass : p.objectClass;
  const std::string path = run.files.libraryDirectory + run.files.libraryName;
  ShowAttemptingToOpen(run, path, " (scenery file)");
  Body& file = run.body;
  ReadLibraryFile(run, path, file);

  const std::optional<size_t> tableOffset = PatchTableOffset(file);
  if (!tableOffset) StopDamaged(run, path, TableOffsetDamage(ReadSignedWord(file, 0)));
  const size_t last = *tableOffset;
  // The working copy: the length word, the record and the first table byte.
  Body& copy = run.rebuilt;
  copy.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(last + 1));
  // Entries are read from the file and not from the copy, so a patch that touches the first table
  // byte cannot alter the table being walked.
  for (size_t entry = last;; entry += kPatchEntryLength) {
    const std::optional<LibraryPatch> entryRead = PatchAt(file, entry);
    if (!entryRead) StopDamaged(run, path, kNoEndCode);
    if (entryRead->code == kPatchEndCode) break;
    const PatchBytes patch = BytesFor(run, path, entryRead->code);
    // Tested even when the patch is empty, so a bad offset stops the run whether or not its
    // parameter was set.
    if (!PatchOffsetInRange(entryRead->offset, last)) {
      StopDamaged(run, path, PatchOffsetDamage(entryRead->offset));
    }
    // With last at 50, a four-byte patch at 48 fills 48, 49 and 50 and drops its fourth byte.
    const auto at = static_cast<size_t>(entryRead->offset);
    // Bytes past the working copy's last byte are not written.
    for (size_t i = 0; i < patch.count && at + i <= last; ++i) copy[at + i] = patch.bytes[i];
  }

  // The length word and the table byte are cut off here, so whatever a patch wrote to them is not
  // stored.
  const std::span<const uint8_t> record =
      std::span(copy).subspan(kLibraryRecordOffset, last - kLibraryRecordOffset);
  // Checked after patching, because a patch may have changed the bytes this test looks at.
  if (!IsStorableBody(record)) StopDamaged(run, path, kBadRecordHead);
  const int number = run.store.AppendElement(cls, record);
  run.report.Text(" Executed: ").Text(path).Text(" as element type").Int(cls).Text("  #");
  run.report.Int(number).End();
  ResetParameters(p, run.centre);
}

// The name stays in run.files, where a later PlaceLibraryObject finds it again.
void LibraryInstruction(Run& run) {
  run.files.libraryName = NextItem(run);
  PlaceLibraryObject(run);
}

}  // namespace vek
