// The parameter instructions of placement and radio records: each takes its argument items and
// sets the parameter state (run/parameters.h). Selection and colours:
// instructions/select/selection.h; the file settings: instructions/settings/settings.h.
#pragma once

#include "run/run.h"

namespace vek {

void CenterInstruction(Run& run);
void NorthInstruction(Run& run);
void EastInstruction(Run& run);
void RelativeInstruction(Run& run);
void AltInstruction(Run& run);
void TypeInstruction(Run& run);
void CustomInstruction(Run& run);
void ScaleInstruction(Run& run);
void XInstruction(Run& run);
void YInstruction(Run& run);
void ZInstruction(Run& run);
void GroundInstruction(Run& run);
void FsNorthInstruction(Run& run);
void HeadingInstruction(Run& run);
void PitchInstruction(Run& run);
void BankInstruction(Run& run);
void SizeInstruction(Run& run);
void RunwayNEInstruction(Run& run);
void RunwaySEInstruction(Run& run);
void RunwayNWInstruction(Run& run);
void RunwaySWInstruction(Run& run);
void Message1Instruction(Run& run);
void Message2Instruction(Run& run);
void IdInstruction(Run& run);
void Message3Instruction(Run& run);
void FreqInstruction(Run& run);

// The "z" offset of a height in feet: times 1.033, rounded to a 16-bit integer.
int16_t ZOffset(double feet);
// The heading after the north correction; negative when no angle byte can hold it.
int32_t CorrectedHeading(int32_t heading, int32_t fsNorth);

}  // namespace vek
