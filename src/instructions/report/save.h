// Save: writes the created file from the header copy and the current bodies.
#pragma once

#include "run/run.h"

namespace vek {

void RunSave(Run& run);

}  // namespace vek
