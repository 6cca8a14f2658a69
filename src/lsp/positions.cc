/*
 * Turns byte offsets into lines and characters and back, for one text whose line starts are found
 * once in the constructor. A line is found from the starts; the character is then counted by
 * walking the line sequence by sequence in the agreed encoding. The text is held as a view, so the
 * string must outlive the index and stay unchanged.
 */
#include "lsp/positions.h"

#include <algorithm>

namespace vek::lsp {

namespace {

// The bytes of the UTF-8 sequence a byte begins, and the UTF-16 code units of its character. A
// byte that begins none counts as one character, as the replacement character would.
struct Sequence {
  size_t bytes;
  int units;
};

Sequence SequenceAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t bytes = 1;
  if (lead >= 0xC0 && lead < 0xE0) {
    bytes = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    bytes = 3;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    bytes = 4;
  }
  // A sequence that is cut short or broken counts its first byte alone, and the walk goes on at
  // the next byte. E2 82 at the end of a text thus makes two characters.
  for (size_t i = 1; i < bytes; ++i) {
    if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
      return {1, 1};
    }
  }
  // Four bytes encode a character above U+FFFF, which UTF-16 writes as a surrogate pair.
  return {bytes, bytes == 4 ? 2 : 1};
}

}  // namespace

LineIndex::LineIndex(std::string_view text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    // Steps onto the LF so that CR LF breaks the line once: "a\r\nb" has the starts 0 and 3.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
  }
}

size_t LineIndex::LineStart(int line) const {
  if (line < 0) return 0;
  return static_cast<size_t>(line) < starts_.size() ? starts_[static_cast<size_t>(line)]
                                                    : text_.size();
}

size_t LineIndex::LineEnd(int line) const {
  if (line < 0) return 0;
  if (static_cast<size_t>(line) + 1 >= starts_.size()) return text_.size();
  // Steps back over the line break, by two bytes for CR LF: in "a\r\nb" the next start 3 gives 2,
  // then 1.
  size_t end = starts_[static_cast<size_t>(line) + 1] - 1;
  if (end > 0 && text_[end] == '\n' && text_[end - 1] == '\r') --end;
  return end;
}

Position LineIndex::PositionOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  const size_t line = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                          starts_.begin()) -
                      1;
  int character = 0;
  // An offset inside a character counts that character in full.
  for (size_t at = starts_[line]; at < offset;) {
    const Sequence s = SequenceAt(text_, at);
    character += encoding_ == PositionEncoding::kUtf8 ? static_cast<int>(s.bytes) : s.units;
    at += s.bytes;
  }
  return {static_cast<int>(line), character};
}

size_t LineIndex::OffsetOf(Position position) const {
  if (position.line < 0) return 0;
  if (static_cast<size_t>(position.line) >= starts_.size()) return text_.size();
  const size_t end = LineEnd(position.line);
  size_t at = LineStart(position.line);
  // A position between the two units of a surrogate pair lands behind the character, and a
  // negative one at the line's start.
  for (int character = 0; at < end && character < position.character;) {
    const Sequence s = SequenceAt(text_, at);
    character += encoding_ == PositionEncoding::kUtf8 ? static_cast<int>(s.bytes) : s.units;
    at += s.bytes;
  }
  return std::min(at, end);
}

}  // namespace vek::lsp
