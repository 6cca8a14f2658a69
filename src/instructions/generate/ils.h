// The ILS search: every navaid ILS of a frequency gets range 0; the last one found gives the
// current position and heading.
#pragma once

#include <string_view>

#include "run/run.h"

namespace vek {

void FindIls(Run& run, std::string_view frequency);
void FindIlsInstruction(Run& run);

}  // namespace vek
