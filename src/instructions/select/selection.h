// Selection and colours: the instructions that choose the elements "line", "taxi", "river" and
// "poly" change and the colours they give them. Neighbours: instructions/edit/ carries out those
// changes, instructions/generate/parameter_instructions.h sets the other parameters.
#pragma once

#include "run/run.h"

namespace vek {

void FindInstruction(Run& run);
void ColorInstruction(Run& run);
void MapInstruction(Run& run);
void MapCheckInstruction(Run& run);
void DotsInstruction(Run& run);

}  // namespace vek
