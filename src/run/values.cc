/*
 * Refuses values outside a field's range. The checks lead to Refuse, which writes the report line
 * with or without --strict and leaves it to NoteSkip whether standard error hears of it.
 */
#include "run/values.h"

#include <string>

#include "run/diagnostics.h"

namespace vek {

namespace {

// element: "element 3 of class 5: " where the value is meant for one, else empty.
bool Refuse(Run& run, ValueRange range, int32_t value, const std::string& element) {
  const std::string limits =
      std::to_string(range.highest) + " or under " + std::to_string(range.lowest);
  run.report.Text("Error: value over ").Text(limits).Text(" [").Int(value).Text("]").End();
  NoteSkip(run, element + "value " + std::to_string(value) + " is over " + limits +
                    " (instruction skipped)");
  // Never false, so that a check can join the range test and the refusal in one expression.
  return true;
}

}  // namespace

bool CheckFieldValue(Run& run, ValueRange range, int32_t value) {
  return !range.Holds(value) && Refuse(run, range, value, {});
}

bool CheckElementValue(Run& run, ValueRange range, int32_t value, int cls, int number) {
  return !range.Holds(value) && Refuse(run, range, value, ElementName(cls, number) + ": ");
}

// Stops at the first piece out of range, so a record gets one error line at most.
bool CheckFrequencyPieces(Run& run, const FrequencyPieces& frequency) {
  for (int16_t piece : frequency.Pieces()) {
    if (CheckFieldValue(run, kDigitPairValues, piece)) return true;
  }
  return false;
}

}  // namespace vek
