/*
 * Decides whether an edit may touch an element, and writes range words once it may. A run of
 * checks ends at the first reason found, so later ones add no second message. Their order matters
 * too: existence is tested before the element's bytes are read. Reasons worded here leave through
 * Skip, while value checks are handed to run/values.h.
 */
#include "instructions/edit/checks.h"

#include <string_view>

#include "base/text.h"
#include "run/diagnostics.h"
#include "run/screen.h"
#include "run/values.h"
#include "scenery/encoding.h"
#include "scenery/records.h"

namespace vek {

namespace {

// Returns true in every case, so that a check can return the call itself. The fixed message goes
// to the console and the report, while the cause with its numbers goes to NoteSkip.
bool Skip(Run& run, std::string_view message, const std::string& cause) {
  run.console.Line(message);
  run.report.Line(message);
  NoteSkip(run, cause + " (instruction skipped)");
  return true;
}

}  // namespace

bool CheckElementExists(Run& run, int cls, int number) {
  // A class out of range is left to CheckClassExists, so false here does not prove that the
  // element exists.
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

bool CheckNotAltered(Run& run, int cls, int number) {
  // The element's bytes are read without testing cls or number, so CheckElementExists must have
  // passed first.
  if (!IsAltered(run.store.ElementBytes(cls, number))) return false;
  return Skip(run, "  Instruction skipped (altered element)",
              ElementName(cls, number) + " was altered before");
}

bool CheckColourValue(Run& run, int32_t value) {
  return CheckFieldValue(run, kColourValues, value);
}

bool CheckRangeValue(Run& run, int cls, int number, int32_t value) {
  return CheckElementValue(run, kSignedWordValues, value, cls, number);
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
    if (CheckElementValue(run, kColourValues, colour, cls, number)) return true;
  }
  return CheckNotAltered(run, cls, number);
}

TimeOfDayColours CheckedColours(const ParameterState& p) {
  // The casts keep the low byte alone, so an unchecked 256 would turn into 0.
  return {static_cast<uint8_t>(p.dayColour), static_cast<uint8_t>(p.duskColour),
          static_cast<uint8_t>(p.nightColour)};
}

void SetElementRange(Run& run, int cls, int number, int32_t value) {
  if (CheckRangeValue(run, cls, number, value)) return;
  if (CheckElementExists(run, cls, number) || CheckClassExists(run, cls)) return;
  // Working in run.scratch leaves run.body and run.rebuilt as the caller filled them.
  Body& body = run.scratch;
  run.store.GetElement(cls, number, body);
  if (CheckBodyLength(run, body, kRangeOffset + 2, cls, number)) return;
  WriteWord(body, kRangeOffset, static_cast<int32_t>(value));
  run.store.StoreElement(cls, number, body, 0);
}

}  // namespace vek
