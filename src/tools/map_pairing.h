// How a comparison map pairs the elements of a created file with those of its source (map.h):
// each element of the created file is unchanged, changed or added, and each element of the
// source left over is removed. Reading: map_read.h; drawing: map_svg.h.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/map_read.h"

namespace vek::maps {

enum class Change { kNone, kUnchanged, kChanged, kAdded, kRemoved };  // kNone: no comparison

inline constexpr std::array<std::string_view, 5> kChangeNames = {"", "unchanged", "changed",
                                                                 "added", "removed"};

inline std::string_view ChangeName(Change c) { return kChangeNames[static_cast<size_t>(c)]; }

// One element as drawn: the created file's, or the source's when it was removed.
struct Placed {
  const Element* element = nullptr;
  const Element* before = nullptr;  // the partner in the source
  Change change = Change::kNone;
};

// A deletion renumbers the elements after it, so the elements of each class pair by equal
// bodies first, then by position, then in order. The created file's elements come in order,
// each class followed by the source's elements left over.
std::vector<Placed> Compare(const Scenery& source, const Scenery& created);

}  // namespace vek::maps
