// The element store: an index of every element, its bodies (unchanged ones in the source as the
// report read it, changed ones kept in memory and written to the temporary file), and a header
// copy that always describes the created file that save would write. The report
// (instructions/report/report.h) fills it; the edits and generators read and store bodies
// through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // An entry not yet filled reads as all 0; the table takes memory as the entries are filled.
  ElementEntry& Entry(int cls, int number) {
    std::vector<ElementEntry>& rows = entries_[static_cast<size_t>(cls)];
    if (static_cast<size_t>(number) >= rows.size()) Fill(rows, number);
    return rows[static_cast<size_t>(number)];
  }
  const ElementEntry& Entry(int cls, int number) const {
    const std::vector<ElementEntry>& rows = entries_[static_cast<size_t>(cls)];
    return static_cast<size_t>(number) < rows.size() ? rows[static_cast<size_t>(number)]
                                                     : kEmptyEntry;
  }
  const ReplacementEntry& Replacement(int row) const {
    return replacements_[static_cast<size_t>(row)];
  }
  int16_t rowsInUse() const { return rowsInUse_; }

  // Adds a source record found by the report; a class holds at most 600 elements.
  int IndexElement(int cls, const ElementEntry& entry) {
    ClassInfo& info = Class(cls);
    std::vector<ElementEntry>& rows = entries_[static_cast<size_t>(cls)];
    // Inline for the report, which indexes every element: the rows are filled up to the last.
    if (info.count >= kMaxElements || rows.size() != static_cast<size_t>(info.count) + 1) {
      return IndexFirstElement(cls, entry);
    }
    rows.push_back(entry);
    ++info.indexed;
    return ++info.count;
  }

  // The current body of element (cls, number), which the caller has checked; valid until the
  // next store.
  std::span<const uint8_t> ElementBytes(int cls, int number) const;
  void GetElement(int cls, int number, Body& out) const;
  Body GetElement(int cls, int number) const;
  // The current bodies of element (cls, first) and of the elements after it up to last that lie
  // unchanged right behind each other in the source, together; *taken says how many.
  std::span<const uint8_t> ElementStretch(int cls, int first, int last, int* taken) const;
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
  static void Fill(std::vector<ElementEntry>& rows, int number);
  int IndexFirstElement(int cls, const ElementEntry& entry);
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
  std::array<std::vector<ElementEntry>, kClassCount + 1> entries_;
  std::array<ReplacementEntry, kMaxReplacements + 1> replacements_{};
  int16_t rowsInUse_ = 0;
  uint32_t appendOffset_ = 0;
  // The bodies in memory: kept_[keptAt_[row]] is where the body of a row starts. The bytes from
  // unwrittenAt_ on are those of the temporary file from writtenEnd_ on, each body followed by
  // its unwritten byte, for the rows from firstUnwrittenRow_ on.
  std::vector<uint8_t> kept_;
  std::array<uint32_t, kMaxReplacements + 1> keptAt_{};
  size_t unwrittenAt_ = 0;
  uint32_t writtenEnd_ = 0;
  int16_t firstUnwrittenRow_ = 1;
  // How long the temporary file was before the first write: below it the byte after a body
  // keeps what the file held there, so those bodies are written one by one.
  std::optional<uint64_t> temporaryLength_;
};

}  // namespace vek
