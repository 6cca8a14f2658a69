// Fuzz target: placement of an object from a library file of arbitrary bytes, with every
// parameter that a patch code reads set away from its default.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenery/encoding.h"

namespace vek {

int FuzzLibraryPlacement(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.AddFile(fuzz::kSourceName, SmallScenery());
  fs.AddFile("LIB.BGL", MemoryFileSystem::Bytes(data, data + size));
  fs.AddFile("JOBS.DAT",
             testing::CommandFile(
                 {"input",   "A.SCN",  "output",   "B.SCN",   "report", "type",    "9",   "north",
                  "16500.5", "east",   "16400.25", "heading", "90",     "pitch",   "10",  "bank",
                  "350",     "x",      "5",        "y",       "-5",     "z",       "10",  "scale",
                  "2",       "custom", "1",        "200.4",   "custom", "3",       "0",   "custom",
                  "10",      "300",    "lib",      "LIB.BGL", "lib",    "LIB.BGL", "save"}));
  ScriptedConsole console;
  int status = 0;
  if (int broken = fuzz::RunAndCheck(fs, console, &status); broken != 0) return broken;
  if (status != 0) return 0;

  // One record of the file's for every placement the report file names, and a header that
  // describes the result.
  const std::string report = fs.FileText("JOBS.RPT");
  size_t placements = 0;
  for (size_t at = report.find(" Executed: "); at != std::string::npos;
       at = report.find(" Executed: ", at + 1)) {
    ++placements;
  }
  const int32_t recordLength = ReadSignedWord({data, size}, 0) - 2;
  const MemoryFileSystem::Bytes created = fs.FileBytes(fuzz::kCreatedName);
  if (placements > 0 && recordLength < 0) return fuzz::Broken("placed a record of no length");
  if (created.size() !=
      SmallScenery().size() + placements * static_cast<size_t>(std::max(0, recordLength))) {
    return fuzz::Broken("created file is not the scenery and the placed records");
  }
  if (ReadUnsignedWord(created, kSizeWordOffset) != created.size()) {
    return fuzz::Broken("size word does not describe the created file");
  }
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzLibraryPlacement(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
