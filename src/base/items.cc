/*
 * Cuts the bytes of a command file or a typed answer into separate texts. An ItemReader works on
 * bytes given whole or on a source read block by block, in both cases through data_ up to the
 * first Ctrl-Z, with position_ as the next byte. AtEnd may call Refill, which shifts the buffer,
 * so no view or index into data_ may be kept across it; file offsets are dropped_ + position_.
 * ReadItem settles the line count, then lets the quoted or unquoted reader take the item with its
 * separator.
 */
#include "base/items.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/fatal.h"

namespace vek {

namespace {
constexpr char kCtrlZ = 26;

// The bytes that end an unquoted item or are dropped from it.
constexpr auto kSpecialInItem = [] {
  std::array<bool, 256> special{};
  for (unsigned char c : {',', '\r', '\n', '\0'}) special[c] = true;
  return special;
}();
constexpr size_t kBlockSize = 64 * 1024;
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text, size_t maxWords) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    // Words past the limit are dropped, not joined to the last: "a b c" with a limit of 2 gives
    // "a" and "b".
    if (words.size() >= maxWords) break;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Only a view is kept, so the caller's bytes must outlive the reader.
ItemReader::ItemReader(std::string_view data) : data_(data) {
  size_t end = data_.find(kCtrlZ);
  if (end != std::string_view::npos) data_ = data_.substr(0, end);
}

// An expected length of 0 still gives a block of 1 byte, since a read into an empty span would
// return 0 and pass for the end of the file.
ItemReader::ItemReader(Source source, size_t expectedLength)
    : source_(std::move(source)),
      streaming_(true),
      blockSize_(std::clamp<size_t>(expectedLength, 1, kBlockSize)) {}

bool ItemReader::SawBareLineFeed() const {
  return streaming_ ? bareLineFeed_ : HasBareLineFeed(data_);
}

int ItemReader::LinesRead() const {
  if (!streaming_) {
    const int lineFeeds = static_cast<int>(std::count(data_.begin(), data_.end(), '\n'));
    // "a\nb" has one line feed and an unfinished line, so 2; "a\n" gives 1 and no bytes give 0.
    return lineFeeds + (!data_.empty() && data_.back() != '\n' ? 1 : 0);
  }
  return lineFeedsRead_ + (endsInLineFeed_ ? 0 : 1);
}

bool ItemReader::Refill() {
  if (!source_) return false;
  // The bytes already taken go; their line feeds are still to be counted.
  for (; counted_ < position_; ++counted_) {
    if (buffer_[counted_] == '\n') ++pendingLines_;
  }
  buffer_.erase(0, position_);
  dropped_ += position_;
  counted_ = position_ = 0;
  const size_t kept = buffer_.size();
  // Read apart and appended, so that a short file does not have a whole block of zeros written.
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(blockSize_);
  const size_t got = source_(std::span<char>(block_.get(), blockSize_));
  buffer_.append(block_.get(), std::min(got, blockSize_));
  // Taken after the append, which may move the buffer; the resize below only shrinks it, so this
  // view stays valid.
  std::string_view block = std::string_view(buffer_).substr(kept);
  const size_t stop = block.find(kCtrlZ);
  if (stop != std::string_view::npos) {
    buffer_.resize(kept + stop);
    block = block.substr(0, stop);
  }
  for (char c : block) {
    // The flag outlives the call, so a CR ending one block and a LF beginning the next still count
    // as a pair.
    if (c == '\n' && !afterCarriageReturn_) bareLineFeed_ = true;
    afterCarriageReturn_ = c == '\r';
    lineFeedsRead_ += c == '\n' ? 1 : 0;
  }
  if (!block.empty()) endsInLineFeed_ = block.back() == '\n';
  // With the source gone, later calls return false at once, even if bytes before the Ctrl-Z were
  // still delivered by this one.
  if (got == 0 || stop != std::string_view::npos) source_ = nullptr;
  data_ = buffer_;
  return !block.empty();
}

char ItemReader::Take() { return data_[position_++]; }

void ItemReader::CountItemByte() {
  if (++itemBytes_ > kMaxItemBytes) Fail(Failure::kOutOfMemory);
}

std::optional<std::string> ItemReader::ReadItem() {
  while (!AtEnd() && Peek() == ' ') ++position_;
  line_ += pendingLines_;
  pendingLines_ = 0;
  line_ +=
      static_cast<int>(std::count(data_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(position_), '\n'));
  counted_ = position_;
  // "a,," gives "a", an empty item and then nullopt: a comma at the very end begins no further
  // item.
  if (AtEnd()) return std::nullopt;
  itemBytes_ = 0;
  itemBegin_ = itemEnd_ = dropped_ + position_;
  if (Peek() == '"') return ReadQuoted();
  return ReadUnquoted();
}

// Commas, line ends and zero bytes are kept up to the next quote, or to the end of the file if
// none comes. A doubled quote is no escape: "a""b" reads as two items.
std::string ItemReader::ReadQuoted() {
  CountItemByte();
  Take();
  std::string item;
  while (!AtEnd()) {
    CountItemByte();
    const char c = Take();
    if (c == '"') break;
    item += c;
  }
  itemEnd_ = dropped_ + position_;
  while (!AtEnd() && Peek() == ' ') ++position_;
  // A bare LF is not taken here; it begins the next item, which is then read as unquoted and drops
  // it.
  if (!AtEnd() && Peek() == ',') {
    ++position_;
  } else if (!AtEnd() && Peek() == '\r') {
    ++position_;
    if (!AtEnd() && Peek() == '\n') ++position_;
  }
  return item;
}

std::string ItemReader::ReadUnquoted() {
  // Most items are one run of plain bytes, neither begun by a tab nor ended by a blank, that a
  // comma or a CR LF ends: taken whole.
  {
    const size_t start = position_;
    size_t end = start;
    while (end < data_.size() && !kSpecialInItem[static_cast<unsigned char>(data_[end])]) ++end;
    const size_t length = end - start;
    size_t after = 0;  // the bytes of the item and what ends it
    if (end < data_.size() && data_[end] == ',') {
      after = length + 1;
    } else if (end + 1 < data_.size() && data_[end] == '\r' && data_[end + 1] == '\n') {
      after = length + 2;
    }
    // Anything else falls through with position_ unmoved, so the loop below starts afresh. That
    // covers a CR that is the last byte held, whose LF may only come with a refill.
    if (after > 0 && length > 0 && length <= kMaxItemBytes && data_[start] != '\t' &&
        data_[end - 1] != ' ') {
      itemBytes_ = length;
      itemBegin_ = dropped_ + start;
      itemEnd_ = dropped_ + end;
      position_ += after;
      return std::string(data_.substr(start, length));
    }
  }
  std::string item;
  bool afterDroppedLineFeed = false;
  bool begun = false;  // a character other than a tab was kept
  while (!AtEnd()) {
    // The bytes up to one that ends the item or is dropped, taken together.
    const size_t start = position_;
    // Bounded by data_.size() rather than AtEnd, because a refill would shift the bytes that start
    // points to. A run cut by the block's end goes on in the next round.
    while (position_ < data_.size() && !kSpecialInItem[static_cast<unsigned char>(Peek())]) {
      ++position_;
    }
    if (position_ > start) {
      itemBytes_ += position_ - start;
      if (itemBytes_ > kMaxItemBytes) Fail(Failure::kOutOfMemory);
      const std::string_view run = data_.substr(start, position_ - start);
      if (!begun) {
        const size_t kept = run.find_first_not_of('\t');
        if (kept != std::string_view::npos) {
          begun = true;
          itemBegin_ = dropped_ + start + kept;
        }
      }
      const size_t last = run.find_last_not_of(' ');
      if (last != std::string_view::npos) itemEnd_ = dropped_ + start + last + 1;
      item.append(run);
      afterDroppedLineFeed = false;
      continue;
    }
    char c = Take();
    if (c == ',') break;
    if (c == '\r') {
      // A CR right after a dropped LF is dropped too instead of ending the item: "a\n\rb," gives
      // "ab".
      if (afterDroppedLineFeed) {
        afterDroppedLineFeed = false;
        CountItemByte();
        continue;
      }
      if (!AtEnd() && Peek() == '\n') ++position_;
      break;
    }
    // Dropped bytes count as well, so a long stretch of zero bytes also meets the limit.
    CountItemByte();
    afterDroppedLineFeed = (c == '\n');
    if (c == '\n' || c == '\0') continue;
    const size_t after = dropped_ + position_;
    if (!begun && c != '\t') {
      begun = true;
      itemBegin_ = after - 1;
    }
    if (c != ' ') itemEnd_ = after;
    item += c;
  }
  // Only tabs go at the front and only blanks at the back; those inside stay.
  size_t first = item.find_first_not_of('\t');
  item.erase(0, first == std::string::npos ? item.size() : first);
  size_t last = item.find_last_not_of(' ');
  item.erase(last == std::string::npos ? 0 : last + 1);
  return item;
}

// An empty line is an empty answer, not nullopt. "a," gives "a", but "a,b" is refused because "b"
// is left over.
std::optional<std::string> ParseAnswer(std::string_view line) {
  ItemReader reader(line);
  std::string item = reader.ReadItem().value_or(std::string());
  if (reader.Rest().find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return item;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// In "a\r\nb\n" the LF at 2 follows a CR, so the result is 4; a LF at position 0 counts as bare.
size_t FirstBareLineFeed(std::string_view data) {
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) return i;
  }
  return std::string_view::npos;
}

}  // namespace vek
