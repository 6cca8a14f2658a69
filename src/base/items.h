// Command file items: how the bytes of a command file (and a typed answer) become texts. The
// item list they are loaded into: run/item_list.h; the number an item holds: text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// Words are runs of characters other than blank and tab; at most maxWords are returned.
std::vector<std::string> SplitCommandLine(std::string_view text, size_t maxWords);

// The most bytes an item may span, quotes included; a longer one is the "Out of memory" stop.
inline constexpr size_t kMaxItemBytes = 64 * 1024;

// Where an item stands in its file, as byte offsets [begin, end): from its first character (its
// opening quote, or the first after the tabs an unquoted item drops) to the end of its last (the
// closing quote, or the last that is no blank).
struct ItemSpan {
  size_t begin = 0;
  size_t end = 0;
  bool operator==(const ItemSpan&) const = default;
};

// Reads items from a command file's bytes; the file ends at its end or its first Ctrl-Z.
class ItemReader {
 public:
  // Fills the span with the next bytes of the file and returns how many; 0 at its end.
  using Source = std::function<size_t(std::span<char>)>;

  explicit ItemReader(std::string_view data);
  // Reads the file in blocks as the items need them, so that only the bytes of the item at hand
  // are held, however long the file; a block is no larger than the file's expected length.
  explicit ItemReader(Source source, size_t expectedLength = SIZE_MAX);
  // The next item, possibly empty; nullopt when the file ends before any character.
  std::optional<std::string> ReadItem();
  // What follows the last item, of a reader over bytes given whole.
  std::string_view Rest() const { return data_.substr(position_); }
  // The line, counted from 1 by line feeds, on which the item returned last began.
  int line() const { return line_; }
  // Where the item returned last stands in the file.
  ItemSpan span() const { return {itemBegin_, itemEnd_}; }
  // True when a LF without a CR directly before it was among the bytes read so far.
  bool SawBareLineFeed() const;
  // The lines of the bytes read so far, a last one without its LF included.
  int LinesRead() const;

 private:
  std::string ReadQuoted();
  std::string ReadUnquoted();
  bool AtEnd() { return position_ >= data_.size() && !Refill(); }
  char Peek() const { return data_[position_]; }
  char Take();
  // Counts one byte of the item being read; past kMaxItemBytes the run stops.
  void CountItemByte();
  bool Refill();

  Source source_;  // empty once the file has ended
  bool streaming_ = false;
  std::string buffer_;
  std::unique_ptr<char[]> block_;  // what one refill reads
  size_t blockSize_;
  std::string_view data_;
  size_t position_ = 0;
  size_t dropped_ = 0;  // bytes of the file before the buffer
  size_t itemBegin_ = 0;
  size_t itemEnd_ = 0;
  size_t counted_ = 0;    // line feeds before this position are counted in line_
  int pendingLines_ = 0;  // line feeds of bytes already dropped from the buffer
  int line_ = 1;
  size_t itemBytes_ = 0;
  bool bareLineFeed_ = false;
  bool afterCarriageReturn_ = false;
  int lineFeedsRead_ = 0;
  bool endsInLineFeed_ = true;  // nothing read yet
};

// A typed answer read as one item; nullopt when anything but blanks follows it.
std::optional<std::string> ParseAnswer(std::string_view line);

// The text without leading and trailing blanks (32).
std::string_view TrimBlanks(std::string_view text);
// Letters A to Z made lower case; no other character changes.
std::string LowerCase(std::string_view text);

// The position of the first LF without a CR directly before it; npos when there is none.
size_t FirstBareLineFeed(std::string_view data);
inline bool HasBareLineFeed(std::string_view data) {
  return FirstBareLineFeed(data) != std::string_view::npos;
}

}  // namespace vek
