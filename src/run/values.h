// A value that does not fit the field it is for refuses the instruction: the value error line in
// the report file ("Error: value over 255 or under 0 [300]"), and under --strict a skip. The
// fields' ranges are the format's (scenery/encoding.h); each check answers true when the
// instruction is to be skipped.
#pragma once

#include <cstdint>

#include "run/run.h"
#include "scenery/encoding.h"
#include "scenery/navaid.h"

namespace vek {

bool CheckFieldValue(Run& run, ValueRange range, int32_t value);
// The same for a value meant for element (cls, number), which the line on standard error names.
bool CheckElementValue(Run& run, ValueRange range, int32_t value, int cls, int number);
// Each digit pair of a frequency text in turn; the first that is none refuses the record.
bool CheckFrequencyPieces(Run& run, const FrequencyPieces& frequency);

}  // namespace vek
