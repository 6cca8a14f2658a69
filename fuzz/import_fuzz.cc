// Fuzz target: import of an export file of arbitrary bytes, followed by the edits that read the
// imported body (export, recolouring, range, patch, delete) and a save.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "fuzz/fuzz_support.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

std::string Number(int n) { return std::to_string(n); }

}  // namespace

// The first byte chooses the class (its value MOD 10; 0 is no class) and, in bit 7, whether a
// range is set for the import; the rest is the export file.
int FuzzImport(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int cls = data[0] % 10;
  const bool withRange = (data[0] & 0x80) != 0;
  const MemoryFileSystem::Bytes file(data + 1, data + size);

  MemoryFileSystem fs;
  fs.AddFile(fuzz::kSourceName, SmallScenery());
  fs.AddFile("I.EXP", file);
  const std::string c = Number(cls);
  const std::string n = Number(cls >= 1 ? fuzz::ElementCount(SmallScenery(), cls) + 1 : 1);
  std::vector<std::string> items = {"input", "A.SCN", "output", "B.SCN", "report"};
  if (withRange) items.insert(items.end(), {"size", "200"});
  items.insert(items.end(), {"import", "I.EXP", c, "export", "E.EXP", c, n});
  items.insert(items.end(), {"find", "number", n, "color", "1", "2", "3"});
  if (cls == kPolygonClass) items.insert(items.end(), {"poly", "patch", "7", "9"});
  if (cls == kRiverClass) items.push_back("river");
  if (cls == kLineClass) items.insert(items.end(), {"taxi", "line"});
  items.insert(items.end(), {"setrange", c, n, "5", "export", "E2.EXP", c, n, "import", "E2.EXP", c,
                             "delete", c, n, "save"});
  fs.AddFile("JOBS.DAT", testing::CommandFile(items));
  ScriptedConsole console;
  console.answers = {"y"};
  if (int broken = fuzz::RunAndCheck(fs, console); broken != 0) return broken;

  // The first export holds the imported bytes as they were stored.
  if (fs.Exists("E.EXP")) {
    MemoryFileSystem::Bytes stored = file;
    if (withRange) WriteWord(stored, kRangeOffset, 200);
    if (fs.FileBytes("E.EXP") != stored) return fuzz::Broken("export differs from the import");
    if (withRange && file.size() < kRangeOffset + 2) {
      return fuzz::Broken("a file too short for the range word was imported");
    }
  }
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzImport(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
