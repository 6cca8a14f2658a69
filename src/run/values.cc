#include "run/values.h"

#include <string>

#include "run/diagnostics.h"

namespace vek {

bool CheckFieldValue(Run& run, ValueRange range, int32_t value) {
  if (range.Holds(value)) return false;
  const std::string limits =
      std::to_string(range.highest) + " or under " + std::to_string(range.lowest);
  run.report.Text("Error: value over ").Text(limits).Text(" [").Int(value).Text("]").End();
  NoteSkip(run, "value " + std::to_string(value) + " is over " + limits + " (instruction skipped)");
  return true;
}

bool CheckFrequencyPieces(Run& run, const FrequencyPieces& frequency) {
  for (int16_t piece : frequency.Pieces()) {
    if (CheckFieldValue(run, kDigitPairValues, piece)) return true;
  }
  return false;
}

}  // namespace vek
