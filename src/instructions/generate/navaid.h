// VOR and NDB records: a radio beacon at the current position, added to the navaid class. The
// records: scenery/navaid.h; ATIS and COM records: radio.h.
#pragma once

#include <cstdint>

#include "run/run.h"

namespace vek {

// type: kVorType or kNdbType (scenery/navaid.h). Unlike the COM records, a beacon leaves every
// parameter for the instructions after it.
void BuildNavaidElement(Run& run, uint8_t type);
void VorInstruction(Run& run);
void NdbInstruction(Run& run);

}  // namespace vek
