#include "instructions/edit/checks.h"

#include <string_view>

#include "base/text.h"
#include "run/diagnostics.h"
#include "run/screen.h"
#include "scenery/encoding.h"

namespace vek {

namespace {

bool Skip(Run& run, std::string_view message, const std::string& cause) {
  run.console.Line(message);
  run.report.Line(message);
  NoteSkip(run, cause + " (instruction skipped)");
  return true;
}

std::string ElementName(int cls, int number) {
  return "element " + std::to_string(number) + " of class " + std::to_string(cls);
}

constexpr std::string_view kColourLimits = "255 or under 0";
constexpr std::string_view kRangeLimits = "32767 or under -32768";

bool FitsByte(int32_t value) { return value >= 0 && value <= 255; }

// A value refused for element (cls, number), or for the instruction as a whole when cls is 0.
bool RefuseValue(Run& run, std::string_view limits, int32_t value, int cls = 0, int number = 0) {
  run.report.Text("Error: value over ").Text(limits).Text(" [").Int(value).Text("]").End();
  std::string cause = cls == 0 ? std::string() : ElementName(cls, number) + ": ";
  cause += "value " + std::to_string(value) + " is over " + std::string(limits) +
           " (instruction skipped)";
  NoteSkip(run, cause);
  return true;
}

}  // namespace

bool CheckElementExists(Run& run, int cls, int number) {
  if (cls < 1 || cls > kClassCount) return false;
  if (number >= 1 && number <= run.store.Count(cls)) return false;
  return Skip(run, "  Instruction skipped (no such element)",
              "class " + std::to_string(cls) + " has no element " + std::to_string(number));
}

bool CheckClassExists(Run& run, int cls) {
  if (cls >= 1 && cls <= kClassCount) return false;
  return Skip(run, "  Instruction skipped (no such object)",
              "no element class " + std::to_string(cls));
}

bool IsAltered(std::span<const uint8_t> body) {
  return body.size() >= kMarkerOffset + kAlteredSignatureLength &&
         body[kMarkerOffset] == kAlteredMarker[0] && body[kMarkerOffset + 1] == kAlteredMarker[1] &&
         body[kMarkerOffset + 2] == kAlteredMarker[2];
}

bool CheckNotAltered(Run& run, int cls, int number) {
  run.store.GetElement(cls, number, run.scratch);
  if (!IsAltered(run.scratch)) return false;
  return Skip(run, "  Instruction skipped (altered element)",
              ElementName(cls, number) + " was altered before");
}

bool CheckColourValue(Run& run, int32_t value) {
  return !FitsByte(value) && RefuseValue(run, kColourLimits, value);
}

bool CheckRangeValue(Run& run, int cls, int number, int32_t value) {
  return (value < -32768 || value > 32767) && RefuseValue(run, kRangeLimits, value, cls, number);
}

bool CheckBodyLength(Run& run, std::span<const uint8_t> body, size_t needed, int cls, int number) {
  if (body.size() >= needed) return false;
  const std::string what = number == 0 ? "element" : ElementName(cls, number);
  return Skip(run, "  Instruction skipped (element too short)",
              what + " too short: " + std::to_string(body.size()) + " bytes, " +
                  std::to_string(needed) + " needed");
}

bool SkipColourChange(Run& run, int cls, int number) {
  RequireReport(run);
  if (CheckElementExists(run, cls, number)) return true;
  const ParameterState& p = run.parameters;
  for (const int16_t colour : {p.dayColour, p.duskColour, p.nightColour}) {
    if (!FitsByte(colour)) return RefuseValue(run, kColourLimits, colour, cls, number);
  }
  return CheckNotAltered(run, cls, number);
}

void SetElementRange(Run& run, int cls, int number, int32_t value) {
  if (CheckRangeValue(run, cls, number, value)) return;
  if (CheckElementExists(run, cls, number) || CheckClassExists(run, cls)) return;
  Body& body = run.scratch;
  run.store.GetElement(cls, number, body);
  if (CheckBodyLength(run, body, kRangeOffset + 2, cls, number)) return;
  WriteWord(body, kRangeOffset, static_cast<int32_t>(value));
  run.store.StoreElement(cls, number, body, 0);
}

}  // namespace vek
