// Reads the text form of a scenery, library object or export file (dump.h) and writes the bytes
// it describes: for a scenery the header from its fields, then each chain's records and
// terminator, every "auto" word computed from them; for a library object its table offset,
// record and patch table; for an export file its record. Element lines whose annotation was
// edited are written into their records (dump_fields.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dump.h"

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
  DumpKind kind = DumpKind::kScenery;
  std::vector<uint8_t> bytes;  // the file, when the text describes one
  int line = 0;                // the line the message is about
  std::string message;         // empty when assembled
  bool ok() const { return message.empty(); }
};

// The kind is the text's: its first line names it (a text that begins with its header is a
// scenery's). Every file it returns reads back as that kind (ReadDumpedBytes).
Assembly AssembleText(TextLines& text);
Assembly AssembleText(std::string_view text);

}  // namespace vek
