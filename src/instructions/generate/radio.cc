/*
 * Builds an ATIS or COM record in run.rebuilt from the current parameters and appends it to the
 * navaid class. The parameters are reset last, since the record draws on them.
 */
#include "instructions/generate/radio.h"

#include <array>

#include "run/screen.h"
#include "run/values.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

void BuildComElement(Run& run, bool isAtis) {
  RequireReport(run);
  ParameterState& p = run.parameters;
  const FrequencyPieces frequency = StationFrequency(p.frequency);
  // A refused record changes nothing, so the messages and the range stay for a corrected retry.
  if (CheckFrequencyPieces(run, frequency)) return;
  // This order, NE, SE, SW, NW, is the order of the values in the record.
  const std::array<int16_t, 4> runways = {p.runwayNE, p.runwaySE, p.runwaySW, p.runwayNW};
  // Tested while still 16 bits wide, because the cast to a byte below would turn 256 into 0.
  for (int16_t value : runways) {
    if (CheckFieldValue(run, kRunwayValues, value)) return;
  }
  if (p.range < 0) p.range = 128;

  ComFields record;
  record.isAtis = isAtis;
  record.frequency = frequency.pair;
  record.north = IntegerWordOf(p.northBytes);
  record.east = IntegerWordOf(p.eastBytes);
  record.range = p.range;
  for (size_t i = 0; i < runways.size(); ++i) record.runways[i] = static_cast<uint8_t>(runways[i]);
  // Parameter messages count from 1, so record message 0 comes from slot 1.
  for (size_t i = 0; i < record.messages.size(); ++i) record.messages[i] = p.messages[i + 1];
  record.identifier = p.identifier;
  WriteComRecord(record, run.rebuilt);
  run.store.AppendElement(kNavaidClass, run.rebuilt);
  ResetParameters(p, run.centre);
}

void AtisInstruction(Run& run) { BuildComElement(run, true); }

void ComInstruction(Run& run) { BuildComElement(run, false); }

}  // namespace vek
