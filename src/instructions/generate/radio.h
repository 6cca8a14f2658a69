// ATIS and COM records: a communication frequency at the current position, with the runway
// values and messages, added to the navaid class. The records: scenery/navaid.h; VOR and NDB
// records: navaid.h.
#pragma once

#include "run/run.h"

namespace vek {

void BuildComElement(Run& run, bool isAtis);
void AtisInstruction(Run& run);
void ComInstruction(Run& run);

}  // namespace vek
