// The element store: an index of every element, its bodies (unchanged ones in the source as the
// report read it, changed ones kept in memory and written to the temporary file), and a header
// copy that always describes the created file that save would write. The report
// (instructions/report/report.h) fills it; the edits and generators read and store bodies
// through it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/platform.h"
#include "scenery/layout.h"

namespace vek {

inline constexpr int kMaxElements = 600;
inline constexpr std::string_view kClassFull = "more than 600 elements in one class";
inline constexpr int kMaxReplacements = 600;
// A body must be describable by its own signed 16-bit length word.
inline constexpr size_t kMaxBodyLength = 32767;

struct ClassInfo {
  std::string_view label;
  uint32_t chainStart = 0;
  int16_t count = 0;
  int16_t indexed = 0;  // the elements of the source; later ones were added by the run
  uint32_t cursor = 0;
};

struct ElementEntry {
  uint32_t start = 0;
  uint32_t end = 0;
  uint16_t length = 0;
  int16_t range = 0;
  uint16_t replacement = 0;
  int16_t color = 0;
};

struct ReplacementEntry {
  uint32_t position = 0;
  uint32_t length = 0;
};

using Body = std::vector<uint8_t>;

class ElementStore {
 public:
  ElementStore();

  // The source's bytes as the report read them, and the temporary file, whose name is for the
  // line on standard error when a write fails.
  void Attach(std::span<const uint8_t> source, File* temporary,
              std::string_view temporaryName = {}) {
    source_ = source;
    temporary_ = temporary;
    temporaryLength_.reset();
    temporaryName_ = temporaryName;
  }

  ClassInfo& Class(int cls) { return classes_[static_cast<size_t>(cls)]; }
  const ClassInfo& Class(int cls) const { return classes_[static_cast<size_t>(cls)]; }
  int16_t Count(int cls) const { return Class(cls).count; }
  // An entry not yet filled reads as all 0. The table takes memory a piece at a time as
  // entries are filled, in the order the report walks them, and no entry ever moves.
  ElementEntry& Entry(int cls, int number) {
    std::unique_ptr<EntryPiece>& piece = Piece(cls, number);
    if (!piece) piece = std::make_unique<EntryPiece>();
    return (*piece)[static_cast<size_t>(number) % kPieceEntries];
  }
  const ElementEntry& Entry(int cls, int number) const {
    const std::unique_ptr<EntryPiece>& piece = Piece(cls, number);
    return piece ? (*piece)[static_cast<size_t>(number) % kPieceEntries] : kEmptyEntry;
  }
  const ReplacementEntry& Replacement(int row) const {
    return static_cast<size_t>(row) < replacements_.size() ? replacements_[static_cast<size_t>(row)]
                                                            : kNoReplacement;
  }
  int16_t rowsInUse() const { return rowsInUse_; }

  // Adds a source record found by the report; a class holds at most 600 elements.
  int IndexElement(int cls, const ElementEntry& entry) {
    ClassInfo& info = Class(cls);
    if (info.count >= kMaxElements) Fail(Failure::kSubscriptOutOfRange, {}, kClassFull);
    ++info.indexed;
    Entry(cls, ++info.count) = entry;
    return info.count;
  }

  // The current body of element (cls, number), which the caller has checked; valid until the
  // next store.
  std::span<const uint8_t> ElementBytes(int cls, int number) const;
  void GetElement(int cls, int number, Body& out) const;
  Body GetElement(int cls, int number) const;
  // The current bodies of element (cls, first) and of the elements after it up to last that lie
  // unchanged right behind each other in the source, together; *taken says how many.
  std::span<const uint8_t> ElementStretch(int cls, int first, int last, int* taken) const;
  // The header copy and the terminator after class cls as the source's own bytes where they
  // are the same, so that what is unchanged of the created file lies in one piece there.
  std::span<const uint8_t> HeaderBytes() const;
  std::span<const uint8_t> TerminatorBytes(int cls) const;
  void StoreElement(int cls, int number, std::span<const uint8_t> body, int32_t sizeDelta);
  // Adds an element at the end of its class and returns its number.
  int AppendElement(int cls, std::span<const uint8_t> body);
  // Writes the bodies not yet written to the temporary file, in as few writes as the bytes it
  // held before allow: save calls it before it asks or writes, the end of the run before the
  // file goes, so a full disk stops the run before a created file is made. A failure is a fatal
  // stop.
  void WritePending();
  // The same while a fatal stop unwinds, without reporting failures.
  void AbandonPending();

  uint32_t sizeWord = 0;
  std::vector<uint8_t> headerBlock;
  bool deletionsPending = false;

 private:
  static const ElementEntry kEmptyEntry;
  static constexpr size_t kPieceEntries = 64;
  using EntryPiece = std::array<ElementEntry, kPieceEntries>;
  std::unique_ptr<EntryPiece>& Piece(int cls, int number) {
    return pieces_[static_cast<size_t>(cls)][static_cast<size_t>(number) / kPieceEntries];
  }
  const std::unique_ptr<EntryPiece>& Piece(int cls, int number) const {
    return pieces_[static_cast<size_t>(cls)][static_cast<size_t>(number) / kPieceEntries];
  }
  // Every limit is checked before anything changes.
  void CheckStore(int cls, size_t bodyLength, int32_t sizeDelta) const;
  void WriteHeaderWord(size_t offset, uint32_t value);
  FileError WritePendingBytes();
  // Keeps only the bodies that are some element's current one, once the others are written.
  void DropSupersededBodies();

  std::span<const uint8_t> source_;
  File* temporary_ = nullptr;
  std::string temporaryName_;
  std::array<ClassInfo, kClassCount + 1> classes_;
  // Entries 0 to 600 of each class, kPieceEntries to a piece.
  std::array<std::array<std::unique_ptr<EntryPiece>, kMaxElements / kPieceEntries + 1>,
             kClassCount + 1>
      pieces_;
  // Rows 0 to rowsInUse_, as they are used (row 0 is none).
  static constexpr ReplacementEntry kNoReplacement{};
  std::vector<ReplacementEntry> replacements_;
  int16_t rowsInUse_ = 0;
  uint32_t appendOffset_ = 0;
  // The bodies in memory: kept_[keptAt_[row]] is where the body of a row starts. The bytes from
  // unwrittenAt_ on are those of the temporary file from writtenEnd_ on, each body followed by
  // its unwritten byte, for the rows from firstUnwrittenRow_ on.
  std::vector<uint8_t> kept_;
  std::vector<uint32_t> keptAt_;
  size_t unwrittenAt_ = 0;
  uint32_t writtenEnd_ = 0;
  int16_t firstUnwrittenRow_ = 1;
  // How long the temporary file was before the first write: below it the byte after a body
  // keeps what the file held there, so those bodies are written one by one.
  std::optional<uint64_t> temporaryLength_;
};

}  // namespace vek
