// A scenery as the map reads it (vek-map, map.h): every element with its position, colours,
// radio and bytes, read through the report's walk. Pairing: map_pairing.h; drawing: map_svg.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/platform.h"
#include "scenery/layout.h"
#include "scenery/records.h"

namespace vek::maps {

struct Element {
  int cls = 0;
  int number = 0;
  ElementView view;
  int colour = -1;  // colour number, -1 when the element has none
  int32_t length = 0;
  uint32_t position = 0;  // of the record in its file
  bool ils = false;
  double course = 0;           // degrees clockwise from north, ILS only
  std::string radio;           // navaid kind and frequency, for the marker's title
  std::vector<uint8_t> bytes;  // the whole record, filled after the walk
  int dusk = -1;               // colour numbers of a time-of-day colour block, -1 without one
  int night = -1;
};

struct Scenery {
  double centreEast = 0;
  double centreNorth = 0;
  std::vector<Element> elements;
  std::array<int, kClassCount + 1> counts{};
};

// Reads the nine chains as the report does, then every element's bytes; returns the report's
// message for a file it refuses.
std::string ReadScenery(File& file, Scenery& scenery);

}  // namespace vek::maps
