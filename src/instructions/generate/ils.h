// The ILS search: every navaid ILS of a frequency gets range 0; the last one found gives the
// current position and heading, for a library object placed after it (library.h). The ILS
// record: scenery/navaid.h.
#pragma once

#include <string_view>

#include "run/run.h"

namespace vek {

void FindIls(Run& run, std::string_view frequency);
void FindIlsInstruction(Run& run);

}  // namespace vek
