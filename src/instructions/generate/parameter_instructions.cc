/*
 * Takes the instructions' items and keeps them in run.parameters, in the form the placement and
 * radio records need later. A position is held as a number for further moves and as encoded bytes
 * for the records, and the two must change together. Headings and relative moves use the north
 * correction in force when they run, so a new correction has to come before them.
 */
#include "instructions/generate/parameter_instructions.h"

#include <cmath>
#include <string>

#include "base/items.h"
#include "base/text.h"
#include "run/args.h"
#include "scenery/encoding.h"

namespace vek {

namespace {

// Single-precision constants of the placement arithmetic, used at their exact float values.
constexpr double kPi = static_cast<double>(3.14F);
constexpr double kFeetFactor = static_cast<double>(1.033F);

// An angle of 0 to 359 degrees as its word; anything else leaves the field as it was.
void SetAngle(WordBytes& field, int32_t degrees) {
  if (degrees < 0 || degrees > 359) return;
  field = AngleWord(degrees);
}

// An empty item becomes a single blank, so the text stored is not empty.
std::string GivenText(Run& run) {
  std::string text = NextItem(run);
  return text.empty() ? std::string(" ") : text;
}

}  // namespace

// Heading 90 with a north correction of 100 gives (90 - 100 + 720) % 360 = 350. A negative heading
// takes the second formula: -90 with no correction gives 630 % 360 = 270.
int32_t CorrectedHeading(int32_t heading, int32_t fsNorth) {
  if (heading >= 0) return (heading - fsNorth + 720) % 360;
  return (540 - fsNorth - heading) % 360;
}

// The centre's bytes are copied as they stand, not encoded again from its value, so they match the
// source header exactly.
void CenterInstruction(Run& run) {
  ParameterState& p = run.parameters;
  p.northValue = run.centre.north;
  p.northBytes = run.centre.northBytes;
  p.eastValue = run.centre.east;
  p.eastBytes = run.centre.eastBytes;
}

void NorthInstruction(Run& run) {
  ParameterState& p = run.parameters;
  p.northValue = NextReal(run);
  p.northBytes = EncodeCoordinate(p.northValue);
}

void EastInstruction(Run& run) {
  ParameterState& p = run.parameters;
  p.eastValue = NextReal(run);
  p.eastBytes = EncodeCoordinate(p.eastValue);
}

void RelativeInstruction(Run& run) {
  int16_t bearing = NextInteger(run);
  double distance = NextReal(run);
  ParameterState& p = run.parameters;
  // Wider than 16 bits, so that a large bearing turns instead of overflowing.
  int32_t corrected = (bearing - p.fsNorth + 720) % 360;
  // With kPi near 3.14, a corrected bearing of 90 is about 1.57 radians, so a distance of 100 also
  // moves north by about 0.08.
  double angle = corrected * kPi / 180.0;
  p.eastValue += std::sin(angle) * distance;
  p.eastBytes = EncodeCoordinate(p.eastValue);
  p.northValue += std::cos(angle) * distance;
  p.northBytes = EncodeCoordinate(p.northValue);
}

// The altitude is read but no record takes it.
void AltInstruction(Run& run) { (void)NextReal(run); }

void TypeInstruction(Run& run) { run.parameters.objectClass = NextInteger(run); }

void CustomInstruction(Run& run) {
  int16_t index = NextInteger(run);
  if (index < 1 || index > 10) return;  // the value item is left to the loop
  run.parameters.customValues[static_cast<size_t>(index)] = ToSingle(NextReal(run));
}

void ScaleInstruction(Run& run) { run.parameters.scale = NextInteger(run); }

void XInstruction(Run& run) { run.parameters.xBytes = WordOf(NextInteger(run)); }

void YInstruction(Run& run) { run.parameters.yBytes = WordOf(NextInteger(run)); }

// 100 feet come to 103.3 and are stored as 103.
int16_t ZOffset(double feet) { return ToInteger(feet * kFeetFactor); }

void ZInstruction(Run& run) { run.parameters.zBytes = WordOf(ZOffset(NextReal(run))); }

// The item is taken so that it is not left for the instruction loop; no parameter changes.
void GroundInstruction(Run& run) { (void)NextInteger(run); }

void FsNorthInstruction(Run& run) { run.parameters.fsNorth = NextInteger(run); }

void HeadingInstruction(Run& run) {
  int16_t heading = NextInteger(run);
  SetAngle(run.parameters.headingBytes, CorrectedHeading(heading, run.parameters.fsNorth));
}

// Adding one turn makes -10 into 350. Below -360 the remainder is negative, and SetAngle keeps the
// old pitch.
void PitchInstruction(Run& run) {
  SetAngle(run.parameters.pitchBytes, (NextInteger(run) + 360) % 360);
}

void BankInstruction(Run& run) {
  SetAngle(run.parameters.bankBytes, (NextInteger(run) + 360) % 360);
}

// A negative size counts as not set: the record builders put 128 in its place, and import keeps
// the file's own range.
void SizeInstruction(Run& run) { run.parameters.range = NextInteger(run); }

void RunwayNEInstruction(Run& run) { run.parameters.runwayNE = NextInteger(run); }

void RunwaySEInstruction(Run& run) { run.parameters.runwaySE = NextInteger(run); }

void RunwayNWInstruction(Run& run) { run.parameters.runwayNW = NextInteger(run); }

void RunwaySWInstruction(Run& run) { run.parameters.runwaySW = NextInteger(run); }

void Message1Instruction(Run& run) { run.parameters.messages[1] = GivenText(run); }

void Message2Instruction(Run& run) { run.parameters.messages[2] = GivenText(run); }

void IdInstruction(Run& run) { run.parameters.identifier = GivenText(run); }

void Message3Instruction(Run& run) { run.parameters.messages[3] = GivenText(run); }

// Kept as given, even when empty; the text is split into pieces and checked when a radio record is
// built.
void FreqInstruction(Run& run) { run.parameters.frequency = NextItem(run); }

}  // namespace vek
