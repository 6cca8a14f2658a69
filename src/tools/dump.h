// A scenery, library object or export file as text for people and diff tools, and as JSON for
// scripts. The text's bytes are the whole file: the assembler (dump_assemble.h) turns the text
// back into the same bytes. Reading and recognising the files: dump_read.cc.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "scenery/layout.h"
#include "scenery/library_file.h"

namespace vek {

enum class DumpKind { kScenery, kLibrary, kExport };

// "scenery", "library", "export": the word that begins the kind's text.
std::string_view KindWord(DumpKind kind);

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
};

struct DumpedLibrary {
  LibraryLayout layout;
  std::vector<uint8_t> record;  // none when the patch table follows its offset word
  std::vector<uint8_t> gap;     // the bytes after the end code, which are not read
};

struct DumpedFile {
  DumpKind kind = DumpKind::kScenery;
  uint64_t fileLength = 0;
  DumpedScenery scenery;
  DumpedLibrary library;
  std::vector<uint8_t> exported;  // an export file's element; none for a deleted one's
};

// Reads a file of the kind its name's extension says (.SCN a scenery, .LIB a library object,
// .EXP an export file, in either case); with another name, of the kind its bytes have. Returns
// the message for a file that is not one: for a scenery the report's.
std::string ReadDumpedFile(File& file, std::string_view name, DumpedFile& dumped);
// The bytes as a file of that kind.
std::string ReadDumpedBytes(std::span<const uint8_t> bytes, DumpKind kind, DumpedFile& dumped);

// The text form; offsets adds each element's file offset (and the header words' values).
std::string DumpText(const DumpedFile& file, bool offsets);
std::string DumpJson(const DumpedFile& file);

}  // namespace vek
