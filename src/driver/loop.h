// The instruction loop: items taken in order, dispatched through the table of
// instructions/dispatch.h, and echoed. Before it: startup.h; around both: run_vek.h.
#pragma once

#include "run/run.h"

namespace vek {

void RunInstructionLoop(Run& run);

}  // namespace vek
