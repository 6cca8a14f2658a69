// Fuzz target: a command file of arbitrary bytes, read item by item and then run whole against a
// small scenery.
#include <cstddef>
#include <cstdint>

#include "base/items.h"
#include "fuzz/fuzz_support.h"

namespace vek {

int FuzzCommandFile(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);

  // Every item read takes at least one byte, so the reader always reaches the end.
  ItemReader reader(text);
  size_t left = reader.Rest().size() + 1;
  while (reader.ReadItem()) {
    if (reader.Rest().size() >= left) return fuzz::Broken("item reader stood still");
    left = reader.Rest().size();
  }
  (void)ParseAnswer(text);

  MemoryFileSystem fs;
  fs.AddFile(fuzz::kSourceName, SmallScenery());
  fs.AddFile("JOBS.DAT", text);
  ScriptedConsole console;
  console.answers = {"y", "n", "Y"};
  return fuzz::RunAndCheck(fs, console);
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzCommandFile(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
