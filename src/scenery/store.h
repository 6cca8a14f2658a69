// The element store: an index of every element, bodies kept in files (unchanged ones in the
// source, changed ones in the temporary file), and a header copy that always describes the
// created file that save would write. The report (instructions/report/report.h) fills it; the
// edits and generators read and store bodies through it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

  // The names are the files', for the line on standard error when one of them fails.
  void Attach(File* source, File* temporary, std::string_view sourceName = {},
              std::string_view temporaryName = {}) {
    source_ = source;
    temporary_ = temporary;
    temporaryLength_.reset();
    sourceName_ = sourceName;
    temporaryName_ = temporaryName;
  }

  ClassInfo& Class(int cls) { return classes_[static_cast<size_t>(cls)]; }
  const ClassInfo& Class(int cls) const { return classes_[static_cast<size_t>(cls)]; }
  int16_t Count(int cls) const { return Class(cls).count; }
  ElementEntry& Entry(int cls, int number) {
    return (*entries_)[static_cast<size_t>(cls)][static_cast<size_t>(number)];
  }
  const ElementEntry& Entry(int cls, int number) const {
    return (*entries_)[static_cast<size_t>(cls)][static_cast<size_t>(number)];
  }
  const ReplacementEntry& Replacement(int row) const {
    return replacements_[static_cast<size_t>(row)];
  }
  int16_t rowsInUse() const { return rowsInUse_; }

  // Adds a source record found by the report; a class holds at most 600 elements.
  int IndexElement(int cls, const ElementEntry& entry);

  // Fills out with the current body of element (cls, number), which the caller has checked.
  void GetElement(int cls, int number, Body& out) const;
  Body GetElement(int cls, int number) const;
  // Fills out with the bodies of element (cls, first) and of the elements after it up to last
  // that lie unchanged right behind each other in the source, together at most limit bytes
  // (always at least the first), and returns how many it took.
  int GetElements(int cls, int first, int last, size_t limit, Body& out) const;
  void StoreElement(int cls, int number, std::span<const uint8_t> body, int32_t sizeDelta);
  // Adds an element at the end of its class and returns its number.
  int AppendElement(int cls, std::span<const uint8_t> body);
  // Writes the bodies stored since the last call to the temporary file in one operation: the
  // loop calls it when an instruction ends, so a full disk stops the instruction that stored
  // them. A failure is a fatal stop.
  void WritePending();
  // The same while a fatal stop unwinds, without reporting failures.
  void AbandonPending();

  uint32_t sizeWord = 0;
  std::vector<uint8_t> headerBlock;
  bool deletionsPending = false;

 private:
  // Every limit is checked before anything changes.
  void CheckStore(int cls, size_t bodyLength, int32_t sizeDelta) const;
  void WriteHeaderWord(size_t offset, uint32_t value);
  FileError WritePendingBytes();

  File* source_ = nullptr;
  File* temporary_ = nullptr;
  std::string sourceName_;
  std::string temporaryName_;
  std::array<ClassInfo, kClassCount + 1> classes_;
  using EntryTable = std::array<std::array<ElementEntry, kMaxElements + 1>, kClassCount + 1>;
  struct FreeTable {
    void operator()(EntryTable* table) const { std::free(table); }
  };
  // Zeroed by calloc, which leaves fresh pages untouched until an element is indexed there: a
  // small scenery touches a few of the table's 24 pages instead of writing zeros over all.
  std::unique_ptr<EntryTable, FreeTable> entries_;
  std::array<ReplacementEntry, kMaxReplacements + 1> replacements_{};
  int16_t rowsInUse_ = 0;
  uint32_t appendOffset_ = 0;
  // Bodies not yet written: the bytes of the temporary file from pendingStart_ on, for the rows
  // from firstPendingRow_ on; pendingEnd_ is the end of the last body that has bytes.
  std::vector<uint8_t> pending_;
  uint32_t pendingStart_ = 0;
  uint32_t pendingEnd_ = 0;
  int16_t firstPendingRow_ = 1;
  // How long the temporary file is, once asked: below it the byte after a body keeps what
  // the file held there.
  std::optional<uint64_t> temporaryLength_;
};

}  // namespace vek
