// A scenery file as text for people and diff tools, and as JSON for scripts. The text's bytes
// are the whole file: the assembler (dump_assemble.h) turns the text back into the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/platform.h"
#include "scenery/layout.h"

namespace vek {

struct DumpedRecord {
  int cls = 0;
  int number = 0;
  uint32_t position = 0;
  std::vector<uint8_t> bytes;
};

struct DumpedChain {
  uint32_t start = 0;
  uint32_t terminator = 0;
  std::vector<DumpedRecord> records;
  // The bytes after the terminator that the walk does not read, up to the next chain (after
  // chain 9: up to the end of the file).
  std::vector<uint8_t> gap;
};

struct DumpedScenery {
  std::vector<uint8_t> header;  // every byte before chain 1
  std::array<DumpedChain, kClassCount + 1> chains{};
  // Chains that overlap or are out of class order cannot be written one after another; the text
  // then gives every byte after the header as one block in file order.
  bool inFileOrder = false;
  std::vector<uint8_t> afterHeader;  // filled only then
  uint64_t fileLength = 0;
};

// Reads a scenery through the report's walk; returns the report's message for a file it refuses.
std::string ReadDumpedScenery(File& file, DumpedScenery& scenery);

// The text form; offsets adds each element's file offset (and the header words' values).
std::string DumpText(const DumpedScenery& scenery, bool offsets);
std::string DumpJson(const DumpedScenery& scenery);

}  // namespace vek
