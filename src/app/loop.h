// The instruction loop: items taken in order, dispatched, and echoed.
#pragma once

#include <cstdint>
#include <string>

#include "app/run.h"

namespace vek {

// The next argument item; past the END item empty texts, past slot 500 a fatal stop.
std::string NextItem(Run& run);
int16_t NextInteger(Run& run);
double NextReal(Run& run);

void RunInstructionLoop(Run& run);

}  // namespace vek
