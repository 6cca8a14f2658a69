// The input of the whole-run fuzz target: a scenery file, a library file, an export file to
// import, and a command file written in a grammar of the real instructions, drawn from the
// dispatch table, so that mutations of the bytes give runs of edits, saves, deletions and
// placements rather than parse errors.
//
// Layout: three sections of a 16-bit length (low byte first) and that many bytes (scenery,
// library, import; an empty section takes a built default), then a flags byte (bit 0: no
// input/output/report prefix; bit 1: four bytes follow that make a file operation fail) and the
// program. A program byte picks an instruction of the grammar: the table's keywords in its
// order, "save" twice (so a new keyword belongs at the table's end, or the corpus's programs
// change); each argument byte picks a value from the pool of its kind, or, from 0xE0 on, takes
// the next (byte - 0xE0) bytes as the item itself. "save" takes an argument byte for the typed
// answer to its question.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::fuzz {

struct RunInput {
  std::vector<uint8_t> scenery;
  std::vector<uint8_t> library;
  std::vector<uint8_t> import;
  bool noPrefix = false;
  // File, operation (5: a size limit, 6: a lock held elsewhere), error, and from which time on.
  std::optional<std::array<uint8_t, 4>> fault;
  // Each instruction: its keyword, then its argument items (the answer for "save").
  std::vector<std::vector<std::string>> program;
};

// The bytes that FuzzWholeRun reads back as this input; an argument that is no pool value is
// written out as an item of its own (at most 31 bytes of it).
std::vector<uint8_t> EncodeRunInput(const RunInput& input);

// The keywords the grammar writes, each as often as the grammar holds it.
std::vector<std::string_view> GrammarKeywords();

}  // namespace vek::fuzz
