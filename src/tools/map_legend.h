// The legend of a map (map_svg.h draws the rest): the classes with their counts, the symbols or,
// in a comparison, the four kinds of change with theirs, and the colours the elements use.
#pragma once

#include <string>

#include "tools/map_svg.h"

namespace vek::maps {

std::string DrawLegend(const Picture& pic);

}  // namespace vek::maps
