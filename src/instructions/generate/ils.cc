#include "instructions/generate/ils.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/args.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

namespace {

bool IsIlsOf(std::span<const uint8_t> body, const WordBytes& key) {
  return KindOfNavaid(body, body.size()) == NavaidKind::kIls && body[kFrequencyOffset] == key[0] &&
         body[kFrequencyOffset + 1] == key[1];
}

CoordinateBytes CoordinateAt(std::span<const uint8_t> body, size_t offset) {
  CoordinateBytes bytes{};
  std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  return bytes;
}

}  // namespace

void FindIls(Run& run, std::string_view frequency) {
  const FrequencyPieces key = StationFrequency(frequency);
  // A piece that is no digit pair has no frequency byte, so no stored ILS can carry it.
  const bool keyExists = key.AreDigitPairs();
  ParameterState& p = run.parameters;
  bool found = false;
  const int16_t count = run.store.Count(kNavaidClass);
  for (int e = 1; keyExists && e <= count; ++e) {
    // A source record of another length is no ILS, and need not be read.
    const ElementEntry& entry = run.store.Entry(kNavaidClass, e);
    if (entry.replacement == 0 && entry.length != kIlsLength) continue;
    const std::span<const uint8_t> body = run.store.ElementBytes(kNavaidClass, e);
    if (!IsIlsOf(body, key.pair)) continue;
    const ClassLayout& layout = kClassLayouts[kNavaidClass];
    p.eastBytes = CoordinateAt(body, layout.eastOffset);
    p.northBytes = CoordinateAt(body, layout.northOffset);
    const int32_t course = ToInteger(IlsCourse(body));
    const int32_t heading = (course - p.fsNorth + 720) % 360;
    // A heading that stays negative has no angle byte; the one in force is kept.
    if (heading >= 0) p.headingBytes = AngleWord(heading);
    found = true;
    SetElementRange(run, kNavaidClass, e, 0);
  }
  run.report.Line(found ? " ILS found" : " ILS not found");
}

void FindIlsInstruction(Run& run) { FindIls(run, NextItem(run)); }

}  // namespace vek
