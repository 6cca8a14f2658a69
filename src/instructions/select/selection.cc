/*
 * Takes the argument items of the selection and colour instructions and stores them in the run's
 * parameters and colour table. Each item read moves the run on to the next one, so the order of
 * the reads is the order of the arguments.
 */
#include "instructions/select/selection.h"

#include "base/items.h"
#include "run/args.h"

namespace vek {

void FindInstruction(Run& run) {
  run.parameters.criterionWord = TrimBlanks(LowerCase(NextItem(run)));
  run.parameters.criterionNumber = NextInteger(run);
}

void ColorInstruction(Run& run) {
  ParameterState& p = run.parameters;
  p.dayColour = NextInteger(run);
  p.duskColour = NextInteger(run);
  p.nightColour = NextInteger(run);
}

void MapInstruction(Run& run) {
  // A row outside the table, such as -1, stores nothing, but its two values are still read so that
  // they are not taken for the next instruction.
  int16_t row = NextInteger(run);
  bool valid = row >= 0 && row < kColourRows;
  if (valid) run.parameters.dayColour = row;
  int16_t dusk = NextInteger(run);
  if (valid) run.colours[static_cast<size_t>(row)].duskValue = dusk;
  int16_t night = NextInteger(run);
  if (valid) run.colours[static_cast<size_t>(row)].nightValue = night;
}

void MapCheckInstruction(Run& run) {
  int16_t dusk = NextInteger(run);
  int16_t night = NextInteger(run);
  for (ColourRow& row : run.colours) {
    row.duskValue = dusk;
    row.nightValue = night;
  }
}

void DotsInstruction(Run& run) { run.parameters.dotSpacing = NextInteger(run); }

}  // namespace vek
