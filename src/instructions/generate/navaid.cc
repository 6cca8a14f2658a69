/*
 * Turns the current position, range and frequency text into a VOR or NDB record in run.rebuilt and
 * appends it to the navaid class. The two instructions differ in the type alone.
 */
#include "instructions/generate/navaid.h"

#include "run/screen.h"
#include "run/values.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

void BuildNavaidElement(Run& run, uint8_t type) {
  RequireReport(run);
  ParameterState& p = run.parameters;
  const FrequencyPieces frequency = BeaconFrequency(type, p.frequency);
  // A refused frequency returns before the range default is set or anything is stored.
  if (CheckFrequencyPieces(run, frequency)) return;
  if (p.range < 0) p.range = 128;
  WriteBeaconRecord({.type = type,
                     .frequency = frequency.pair,
                     .north = IntegerWordOf(p.northBytes),
                     .east = IntegerWordOf(p.eastBytes),
                     .range = p.range},
                    run.rebuilt);
  run.store.AppendElement(kNavaidClass, run.rebuilt);
}

void VorInstruction(Run& run) { BuildNavaidElement(run, kVorType); }

void NdbInstruction(Run& run) { BuildNavaidElement(run, kNdbType); }

}  // namespace vek
