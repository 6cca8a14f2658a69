// Fuzz target: the report walk and save on a source file of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

int FuzzReportWalk(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.AddFile(fuzz::kSourceName, MemoryFileSystem::Bytes(data, data + size));
  fs.AddFile("JOBS.DAT",
             testing::CommandFile({"diagnose", "input", std::string(fuzz::kSourceName), "output",
                                   std::string(fuzz::kCreatedName), "report", "save"}));
  ScriptedConsole console;
  int status = 0;
  if (int broken = fuzz::RunAndCheck(fs, console, &status); broken != 0) return broken;
  // Save is the last instruction: a created file exists exactly when the run ended normally.
  if (fs.Exists(fuzz::kCreatedName) != (status == 0)) {
    return fuzz::Broken("created file left by a stopped run, or none after a normal end");
  }
  if (status != 0) return 0;

  // With no change, the created file is the source's header and the records each chain walk
  // passed over, each chain closed by its terminator.
  MemoryFileSystem::Bytes expected(data, data + ReadUnsignedWord({data, size}, 8));
  for (int cls = 1; cls <= kClassCount; ++cls) {
    size_t position = ReadUnsignedWord({data, size}, ChainOffsetField(cls));
    while (position < size && data[position] == kRecordStart) {
      int32_t length = ReadSignedWord({data, size}, position + 1);
      if (length < 3 || position + static_cast<size_t>(length) > size) {
        return fuzz::Broken("the walk passed a record that breaks its chain");
      }
      expected.insert(expected.end(), data + position, data + position + length);
      position += length;
    }
    expected.push_back(kTerminator);
  }
  if (fs.FileBytes(fuzz::kCreatedName) != expected) return fuzz::Broken("created file differs");
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzReportWalk(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
