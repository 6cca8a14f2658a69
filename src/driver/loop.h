// The instruction loop: items taken in order, dispatched, and echoed.
#pragma once

#include "run/run.h"

namespace vek {

void RunInstructionLoop(Run& run);

}  // namespace vek
