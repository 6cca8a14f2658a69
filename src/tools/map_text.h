// The room a text of the map takes whatever sans-serif font the browser draws it in, so that the
// layout keeps texts apart without knowing the font: a bound of each character's width (none of
// DejaVu Sans, Liberation Sans and the fonts of their metrics is wider, bold or not), the
// ascent and descent of the em box, and boxes to test for overlaps.
#pragma once

#include <string>
#include <string_view>

namespace vek::maps {

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool Overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool Inside(const Box& other) const {
    return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
  }
};

enum class Anchor { kStart, kMiddle, kEnd };

// Above and below the baseline, in ems.
inline constexpr double kAscent = 0.95;
inline constexpr double kDescent = 0.25;

// The widest the text (UTF-8) can be at this font size.
double TextWidth(std::string_view text, double size);
// The box the text can take with its baseline at y, anchored at x.
Box TextBox(double x, double y, std::string_view text, double size, Anchor anchor = Anchor::kStart);
// The text, or as much of its start and end as fits width with "…" between, cut between whole
// characters.
std::string FitText(std::string_view text, double size, double width);

}  // namespace vek::maps
