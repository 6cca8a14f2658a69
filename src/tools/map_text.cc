#include "tools/map_text.h"

#include <vector>

namespace vek::maps {

namespace {

// Characters by the widest any of the fonts draws them, in ems; all others count as the widest.
constexpr std::string_view kHalf = " !'(),-./:;I[\\]`fijlrt|";
constexpr std::string_view kThreeQuarters = "\"$*0123456789?CEFJLPSTYZ_abcdeghknopqsuvxyz{}";
constexpr std::string_view kNineTenths = "#&+<=>ABDGHKNOQRUVX^~";
constexpr double kWidest = 1.15;  // "W" and "m" in DejaVu Sans Bold are 1.10
constexpr std::string_view kEllipsis = "\u2026";

double CharacterWidth(char c) {
  if (kHalf.find(c) != std::string_view::npos) return 0.5;
  if (kThreeQuarters.find(c) != std::string_view::npos) return 0.75;
  if (kNineTenths.find(c) != std::string_view::npos) return 0.9;
  return kWidest;
}

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text's characters: where each begins.
std::vector<size_t> Starts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!Continues(text[i]) || starts.empty()) starts.push_back(i);
  }
  return starts;
}

}  // namespace

double TextWidth(std::string_view text, double size) {
  double ems = 0;
  for (char c : text) {
    // A character of several bytes counts once, by its first.
    if (!Continues(c)) ems += static_cast<unsigned char>(c) < 0x80 ? CharacterWidth(c) : kWidest;
  }
  return ems * size;
}

Box TextBox(double x, double y, std::string_view text, double size, Anchor anchor) {
  const double width = TextWidth(text, size);
  const double left = anchor == Anchor::kStart    ? x
                      : anchor == Anchor::kMiddle ? x - width / 2
                                                  : x - width;
  return {left, y - kAscent * size, left + width, y + kDescent * size};
}

std::string FitText(std::string_view text, double size, double width) {
  if (TextWidth(text, size) <= width) return std::string(text);
  const std::vector<size_t> starts = Starts(text);
  // Characters dropped from the middle, one more at a time, until the rest fits.
  for (size_t dropped = 1; dropped <= starts.size(); ++dropped) {
    const size_t kept = starts.size() - dropped;
    const size_t head = (kept + 1) / 2;
    const size_t tail = kept - head;
    const std::string_view front =
        text.substr(0, head < starts.size() ? starts[head] : text.size());
    const std::string_view back =
        tail == 0 ? std::string_view() : text.substr(starts[starts.size() - tail]);
    std::string fitted = std::string(front) + std::string(kEllipsis) + std::string(back);
    if (TextWidth(fitted, size) <= width) return fitted;
  }
  return std::string(kEllipsis);
}

}  // namespace vek::maps
