// The element checks that decide whether an editing or generating instruction leaves an element
// alone, the altered-element test and the range change they guard. Checks of a value against its
// field: run/values.h.
#pragma once

#include <cstdint>
#include <span>

#include "run/run.h"
#include "scenery/blocks.h"

namespace vek {

// Every Check* answers true when the instruction is to skip: it found the reason, wrote its
// message (a skip line, or an "Error: value over" line in the report file) and noted the skip.
// False lets the instruction go on.
bool CheckElementExists(Run& run, int cls, int number);
bool CheckClassExists(Run& run, int cls);
bool CheckNotAltered(Run& run, int cls, int number);
// A colour value of the instruction as a whole.
bool CheckColourValue(Run& run, int32_t value);
// A range word for element (cls, number).
bool CheckRangeValue(Run& run, int cls, int number, int32_t value);
// A body too short for the bytes an edit reads or writes: a deleted or imported element
// (cls, number), or with number 0 an import that is no element yet.
bool CheckBodyLength(Run& run, std::span<const uint8_t> body, size_t needed, int cls, int number);

// The checks of every time-of-day colour change, in their order: the report first (a stop),
// then the element, the day, dusk and night colours, and the altered marker; true as above.
bool SkipColourChange(Run& run, int cls, int number);

// The colours of the parameters, which SkipColourChange has checked, as a block holds them.
TimeOfDayColours CheckedColours(const ParameterState& p);

// Writes value into the range word of element (cls, number).
void SetElementRange(Run& run, int cls, int number, int32_t value);

}  // namespace vek
