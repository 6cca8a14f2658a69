// Command file items: how the bytes of a command file (and a typed answer) become texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// Words are runs of characters other than blank and tab; at most maxWords are returned.
std::vector<std::string> SplitCommandLine(std::string_view text, size_t maxWords);

// Reads items from a command file's bytes; the file ends at its end or its first Ctrl-Z.
class ItemReader {
 public:
  explicit ItemReader(std::string_view data);
  // The next item, possibly empty; nullopt when the file ends before any character.
  std::optional<std::string> ReadItem();
  std::string_view Rest() const { return data_.substr(position_); }
  // The line, counted from 1 by line feeds, on which the item returned last began.
  int line() const { return line_; }

 private:
  std::string ReadQuoted();
  std::string ReadUnquoted();
  bool AtEnd() const { return position_ >= data_.size(); }
  char Peek() const { return data_[position_]; }

  std::string_view data_;
  size_t position_ = 0;
  size_t counted_ = 0;  // line feeds before this position are counted in line_
  int line_ = 1;
};

// A typed answer read as one item; nullopt when anything but blanks follows it.
std::optional<std::string> ParseAnswer(std::string_view line);

// The text without leading and trailing blanks (32).
std::string_view TrimBlanks(std::string_view text);
// Letters A to Z made lower case; no other character changes.
std::string LowerCase(std::string_view text);

// True when a LF stands anywhere without a CR directly before it.
bool HasBareLineFeed(std::string_view data);

}  // namespace vek
