// Fuzz target: the assembler of vek-dump's text on any text. A refusal names a line of the text
// and gives no bytes; a scenery, library object or export file it assembles reads back as its
// kind, and the text of that file, with and without offsets, assembles to the same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/dump.h"
#include "tools/dump_assemble.h"

namespace vek {

int FuzzAssemble(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Assembly assembly = AssembleText(text);
  if (!assembly.ok()) {
    if (!assembly.bytes.empty()) return fuzz::Broken("bytes despite a refusal");
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (assembly.line < 1 || assembly.line > lines) return fuzz::Broken("no line of the text");
    return 0;
  }
  DumpedFile dumped;
  if (!ReadDumpedBytes(assembly.bytes, assembly.kind, dumped).empty()) {
    return fuzz::Broken("an assembled file that does not read back as its kind");
  }
  for (bool offsets : {false, true}) {
    const Assembly again = AssembleText(DumpText(dumped, offsets));
    if (!again.ok() || again.kind != assembly.kind || again.bytes != assembly.bytes) {
      return fuzz::Broken("the text of an assembled file assembles to other bytes");
    }
  }
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzAssemble(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
