// The line instructions: time-of-day colours for lines, and lines rebuilt as dotted taxiways.
// The blocks and dot records they write: scenery/blocks.h; the checks they make: checks.h; the
// selection, colours and dot spacing they use: instructions/select/selection.h.
#pragma once

#include <cstdint>

#include "run/run.h"

namespace vek {

// "line" and "taxi": the lines the find criterion selects.
void LineInstruction(Run& run);
void TaxiInstruction(Run& run);

void ChangeLineColours(Run& run, int number);
void ConvertLineToTaxiway(Run& run, int number);

// Dots of a dotted segment of the given length at a spacing of 1 to 128: length / spacing + 1,
// held to 2 to 255.
int DotCount(double distance, int spacing);

}  // namespace vek
