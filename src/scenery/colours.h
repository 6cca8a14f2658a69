// The colour table: dusk and night colours for each day colour number, held by the run
// (run/run.h) and changed by "map" and "mapcheck" (instructions/select/selection.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vek {

struct ColourRow {
  std::string_view name;
  int16_t duskValue;
  int16_t nightValue;
};

// Sixteen rows cover the values 0 to 15 that DescribeElement can take from the low four bits of a
// colour byte.
inline constexpr int kColourRows = 16;
using ColourTable = std::array<ColourRow, kColourRows>;

// A row carries no number, so its position is the day colour number: row 4, Orange, gives 12 and
// 8.
inline constexpr ColourTable kInitialColourTable = {{
    {"Black", 13, 0},
    {"Dark Green", 8, 10},
    {"Dark blue", 2, 10},
    {"Light blue", 6, 2},
    {"Orange", 12, 8},
    {"Light Grey", 10, 0},
    {"Royal blue", 2, 2},
    {"Sky blue", 6, 2},
    {"Khaki", 10, 0},
    {"Yellow", 13, 8},
    {"Dark Grey", 10, 0},
    {"Light Green", 1, 8},
    {"Red", 4, 5},
    {"Gold", 5, 10},
    {"White*", 14, 10},
    {"White", 14, 5},
}};

}  // namespace vek
