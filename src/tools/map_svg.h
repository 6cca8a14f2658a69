// The SVG writer of vek-map (map.h): the palette and the layout of the picture, text escaped
// for XML, the marker of each class in the style of its change, and the whole picture with its
// two panels of markers; the legend below them is drawn by map_legend.h. What is drawn comes from
// map_read.h and map_pairing.h.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scenery/colours.h"
#include "scenery/layout.h"
#include "tools/map_pairing.h"

namespace vek::maps {

struct PaletteColour {
  std::string_view name;
  std::string_view rgb;
};

// One drawing colour for each colour number, named as in the colour table.
inline constexpr std::array<PaletteColour, kColourRows> kPalette = {{
    {"Black", "#000000"},
    {"Dark Green", "#1e6b2a"},
    {"Dark blue", "#1c2f8c"},
    {"Light blue", "#8fc1ea"},
    {"Orange", "#f08a1c"},
    {"Light Grey", "#c4c4c4"},
    {"Royal blue", "#3d62d8"},
    {"Sky blue", "#6fc3ee"},
    {"Khaki", "#c8b582"},
    {"Yellow", "#f5e12a"},
    {"Dark Grey", "#5e5e5e"},
    {"Light Green", "#8ed97a"},
    {"Red", "#d7261e"},
    {"Gold", "#d9a90f"},
    {"White*", "#f4f1e4"},
    {"White", "#ffffff"},
}};

static_assert(
    [] {
      for (size_t i = 0; i < kPalette.size(); ++i) {
        if (kPalette[i].name != kInitialColourTable[i].name) return false;
      }
      return true;
    }(),
    "map palette and colour table disagree");

// Drawing layout, in pixels: the whole scenery and the area around its centre side by side,
// the legend below them. Left of each panel there is room for the widest tick labels (ten
// characters, "-16383.995") and the axis name beside them.
inline constexpr double kPanelTop = 70;
inline constexpr double kPanelSize = 600;
inline constexpr double kOverviewLeft = 120;
inline constexpr double kDetailLeft = kOverviewLeft + kPanelSize + 120;
inline constexpr double kPanelsRight = kDetailLeft + kPanelSize;
inline constexpr double kWidth = kPanelsRight + 30;
inline constexpr double kLegendTop = kPanelTop + kPanelSize + 90;
inline constexpr double kLegendRow = 20;
inline constexpr double kHeight = kLegendTop + 11 * kLegendRow + 20;

// The picture's text size, and the least room between two texts.
inline constexpr double kTextSize = 12;
inline constexpr double kTextGap = 4;

inline constexpr std::string_view kStroke = "#202020";
inline constexpr std::string_view kAlteredStroke = "#d000d0";

// Text for XML: markup characters escaped, control characters and bytes that do not form UTF-8
// replaced, so that any file name gives a well-formed document.
std::string XmlText(std::string_view text);
// A number with so many decimals; "-0.0" and the like read as 0.
std::string Fixed(double value, int decimals);
// A length in pixels.
std::string Px(double value);
// A class's label, its blanks collapsed as a drawing shows it.
std::string Label(int cls);
// The marker outline of each class, centred on the element's position.
std::string Shape(int cls, std::string_view fill, std::string_view stroke, double width,
                  std::string_view extra = "");
std::string CourseArrow(double course, std::string_view cls = "ils-course");
std::string CentreMark();
// The element's shape in the style of its change: a changed one inside a halo of its old
// colour, an added one inside a green ring, a removed one faded and crossed out.
std::string Paint(const Placed& p);

// What a map draws: one scenery, or a created file with what changed against its source.
struct Picture {
  std::string title;
  std::string summary;  // the heading's right-hand text
  double centreEast = 0;
  double centreNorth = 0;
  std::vector<Placed> placed;
  bool comparison = false;
  std::array<int, kClassCount + 1> counts{};  // the created file's in a comparison
  std::array<int, kClassCount + 1> sourceCounts{};
  std::array<int, kChangeNames.size()> changes{};
  size_t elements = 0;
  size_t sourceElements = 0;
};

// The document: it scales to the window that shows it, with a view box and the window's whole
// size; legend (map_legend.h) stands below the panels.
std::string DrawMap(const Picture& pic, std::string_view legend);

}  // namespace vek::maps
