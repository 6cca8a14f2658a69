#include "instructions/edit/checks.h"

#include <string_view>

#include "base/text.h"
#include "run/screen.h"
#include "scenery/encoding.h"

namespace vek {

namespace {

bool Skip(Run& run, std::string_view message) {
  run.console.Line(message);
  run.report.Line(message);
  return true;
}

}  // namespace

bool CheckElementExists(Run& run, int cls, int number) {
  if (cls < 1 || cls > kClassCount) return false;
  if (number >= 1 && number <= run.store.Count(cls)) return false;
  return Skip(run, "  Instruction skipped (no such element)");
}

bool CheckClassExists(Run& run, int cls) {
  if (cls >= 1 && cls <= kClassCount) return false;
  return Skip(run, "  Instruction skipped (no such object)");
}

bool IsAltered(std::span<const uint8_t> body) {
  return body.size() >= kMarkerOffset + kAlteredSignatureLength &&
         body[kMarkerOffset] == kAlteredMarker[0] && body[kMarkerOffset + 1] == kAlteredMarker[1] &&
         body[kMarkerOffset + 2] == kAlteredMarker[2];
}

bool CheckNotAltered(Run& run, int cls, int number) {
  run.store.GetElement(cls, number, run.scratch);
  if (!IsAltered(run.scratch)) return false;
  return Skip(run, "  Instruction skipped (altered element)");
}

bool CheckColourValue(Run& run, int32_t value) {
  if (value >= 0 && value <= 255) return false;
  run.report.Text("Error: value over 255 or under 0 [").Int(value).Text("]").End();
  return true;
}

bool CheckRangeValue(Run& run, int32_t value) {
  if (value >= -32768 && value <= 32767) return false;
  run.report.Text("Error: value over 32767 or under -32768 [").Int(value).Text("]").End();
  return true;
}

bool CheckBodyLength(Run& run, std::span<const uint8_t> body, size_t needed) {
  if (body.size() >= needed) return false;
  return Skip(run, "  Instruction skipped (element too short)");
}

bool SkipColourChange(Run& run, int cls, int number) {
  RequireReport(run);
  if (CheckElementExists(run, cls, number)) return true;
  const ParameterState& p = run.parameters;
  if (CheckColourValue(run, p.dayColour) || CheckColourValue(run, p.duskColour) ||
      CheckColourValue(run, p.nightColour)) {
    return true;
  }
  return CheckNotAltered(run, cls, number);
}

void SetElementRange(Run& run, int cls, int number, int32_t value) {
  if (CheckRangeValue(run, value)) return;
  if (CheckElementExists(run, cls, number) || CheckClassExists(run, cls)) return;
  Body& body = run.scratch;
  run.store.GetElement(cls, number, body);
  if (CheckBodyLength(run, body, kRangeOffset + 2)) return;
  WriteWord(body, kRangeOffset, static_cast<int32_t>(value));
  run.store.StoreElement(cls, number, body, 0);
}

}  // namespace vek
