// Fuzz target: the assembler of vek-dump's text on any text. A refusal names a line of the text
// and gives no bytes; a scenery it assembles reads back through the report's walk, and the text
// of that scenery assembles to the same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/span_file.h"
#include "fuzz/fuzz_support.h"
#include "tools/dump.h"
#include "tools/dump_assemble.h"

namespace vek {

int FuzzAssemble(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Assembly assembly = AssembleScenery(text);
  if (!assembly.ok()) {
    if (!assembly.bytes.empty()) return fuzz::Broken("bytes despite a refusal");
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (assembly.line < 1 || assembly.line > lines) return fuzz::Broken("no line of the text");
    return 0;
  }
  SpanFile file(assembly.bytes);
  DumpedScenery dumped;
  if (!ReadDumpedScenery(file, dumped).empty()) {
    return fuzz::Broken("an assembled scenery that the walk refuses");
  }
  const Assembly again = AssembleScenery(DumpText(dumped, false));
  if (!again.ok() || again.bytes != assembly.bytes) {
    return fuzz::Broken("the text of an assembled scenery assembles to other bytes");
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
