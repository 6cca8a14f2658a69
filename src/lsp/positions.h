// Positions in a document as the protocol counts them: lines broken by CR LF, LF or CR alone,
// and characters counted in UTF-16 code units, or in bytes where both sides agreed on UTF-8.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vek::lsp {

enum class PositionEncoding { kUtf16, kUtf8 };

struct Position {
  int line = 0;
  int character = 0;
  bool operator==(const Position&) const = default;
};

// The line starts of a text, for turning byte offsets into positions and back.
class LineIndex {
 public:
  LineIndex(std::string_view text, PositionEncoding encoding);
  Position PositionOf(size_t offset) const;
  // A position past the end of its line is the line's end; one past the last line the text's.
  size_t OffsetOf(Position position) const;
  // The offset at which a line, counted from 0, begins; the text's end past the last line.
  size_t LineStart(int line) const;
  // The offset of a line's end, before its line break.
  size_t LineEnd(int line) const;

 private:
  std::string_view text_;
  PositionEncoding encoding_;
  std::vector<size_t> starts_;
};

}  // namespace vek::lsp
