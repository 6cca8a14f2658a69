// Reads the text form of a scenery (dump.h) and writes the bytes it describes: the header from
// its fields, then each chain's records and terminator, every "auto" word computed from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The text, one line at a time.
class TextLines {
 public:
  virtual ~TextLines() = default;
  // The next line without its line end; false at the end of the text, or when the text cannot
  // be read, with the reason in error.
  virtual bool Next(std::string& line) = 0;
  std::string error;
};

class StringLines : public TextLines {
 public:
  explicit StringLines(std::string_view text) : text_(text) {}
  bool Next(std::string& line) override;

 private:
  std::string_view text_;
};

struct Assembly {
  std::vector<uint8_t> bytes;  // the scenery, when the text describes one
  int line = 0;                // the line the message is about
  std::string message;         // empty when assembled
  bool ok() const { return message.empty(); }
};

// Every scenery it returns reads back through the report's walk.
Assembly AssembleScenery(TextLines& text);
Assembly AssembleScenery(std::string_view text);

}  // namespace vek
