// The argument readers: an instruction takes its argument items from the items after it, in the
// item list that item_list.h loads; the number rules: base/text.h.
#pragma once

#include <cstdint>
#include <string>

#include "run/run.h"

namespace vek {

// The next argument item; past the END item empty texts, past slot 500 a fatal stop.
std::string NextItem(Run& run);
int16_t NextInteger(Run& run);
double NextReal(Run& run);

}  // namespace vek
