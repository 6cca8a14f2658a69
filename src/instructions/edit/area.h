// The area instructions: time-of-day colours for rivers and polygons, recolouring polygons by
// patch, and range words. The blocks they write: scenery/blocks.h; the checks they make:
// checks.h; the selection and colours they use: instructions/select/selection.h.
#pragma once

#include "run/run.h"

namespace vek {

// "river" and "poly": the rivers or polygons the find criterion selects.
void RiverInstruction(Run& run);
void PolyInstruction(Run& run);
// "patch" old colour, new colour.
void PatchInstruction(Run& run);
// "setrange" class, number, value.
void SetRangeInstruction(Run& run);

// For a river (class 3) or a polygon (class 2).
void ChangeAreaColours(Run& run, int cls, int number);

}  // namespace vek
