#include "tools/map_legend.h"

#include <array>
#include <string_view>
#include <utility>

namespace vek::maps {

std::string DrawLegend(const Picture& pic) {
  std::string svg;
  auto text = [&svg](double tx, double ty, std::string_view t, std::string_view extra = "") {
    svg += "<text x=\"" + Px(tx) + "\" y=\"" + Px(ty) + "\"" + std::string(extra) + ">" +
           XmlText(t) + "</text>\n";
  };
  auto icon = [&svg](double ix, double iy, std::string_view body) {
    svg += "<g class=\"legend-icon\" transform=\"translate(" + Px(ix) + " " + Px(iy) + ")\">" +
           std::string(body) + "</g>\n";
  };
  constexpr std::string_view kHeading = " font-weight=\"bold\" font-size=\"14\"";
  constexpr std::string_view kRight = " text-anchor=\"end\"";
  svg += "<g class=\"legend\">\n";

  // Classes with their counts; a comparison counts the source's beside the created file's.
  double x = kOverviewLeft;
  double y = kLegendTop;
  const double countRight = x + 260;
  const double sourceRight = countRight - 60;
  text(x, y, "Element classes", kHeading);
  if (pic.comparison) {
    text(sourceRight, y, "source", kRight);
    text(countRight, y, "created", kRight);
  }
  y += 24;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const int count = pic.counts[static_cast<size_t>(cls)];
    const bool coloured = kClassLayouts[static_cast<size_t>(cls)].colourOffset >= 0;
    icon(x + 10, y - 4, Shape(cls, coloured ? "#c4c4c4" : "none", kStroke, 1));
    svg += "<g class=\"legend-class\" data-class=\"" + std::to_string(cls) + "\" data-count=\"" +
           std::to_string(count) + "\"";
    if (pic.comparison) {
      svg += " data-source-count=\"" + std::to_string(pic.sourceCounts[static_cast<size_t>(cls)]) +
             "\"";
    }
    svg += "><text x=\"" + Px(x + 30) + "\" y=\"" + Px(y) + "\">" + XmlText(Label(cls)) + "</text>";
    if (pic.comparison) {
      svg += "<text x=\"" + Px(sourceRight) + "\" y=\"" + Px(y) + "\" text-anchor=\"end\">" +
             std::to_string(pic.sourceCounts[static_cast<size_t>(cls)]) + "</text>";
    }
    svg += "<text x=\"" + Px(countRight) + "\" y=\"" + Px(y) + "\" text-anchor=\"end\">" +
           std::to_string(count) + "</text></g>\n";
    y += kLegendRow;
  }
  svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(y - 13) + "\" x2=\"" + Px(countRight) +
         "\" y2=\"" + Px(y - 13) + "\" stroke=\"#7a7a7a\"/>\n";
  text(x + 30, y + 2, "Total");
  if (pic.comparison) text(sourceRight, y + 2, std::to_string(pic.sourceElements), kRight);
  text(countRight, y + 2, std::to_string(pic.elements), kRight);

  // Symbols; a comparison shows its four kinds of element with their counts instead of the
  // ways of filling a marker.
  x = kOverviewLeft + 340;
  y = kLegendTop;
  text(x, y, "Symbols", kHeading);
  y += 26;
  icon(x + 10, y - 4, CentreMark());
  text(x + 34, y, "scenery centre");
  y += 28;
  icon(x + 10, y - 4,
       "<g transform=\"scale(0.55)\">" + CourseArrow(45, "legend-course") + "</g>" +
           Shape(kNavaidClass, "none", kStroke, 1));
  text(x + 34, y, "ILS, arrow along its course");
  y += 26;
  icon(x + 10, y - 4, Shape(kPolygonClass, "none", kAlteredStroke, 2.5));
  text(x + 34, y, "altered (carries the VEK marker)");
  y += 26;
  if (pic.comparison) {
    Element sample, old;
    sample.cls = old.cls = kPolygonClass;
    sample.colour = 5;
    old.colour = 9;
    const std::pair<Change, std::string_view> rows[] = {
        {Change::kUnchanged, "unchanged: filled with its colour, if any"},
        {Change::kChanged, "changed: old colour around the new"},
        {Change::kAdded, "added"},
        {Change::kRemoved, "removed, where it was"},
    };
    for (const auto& [change, words] : rows) {
      const Placed p{&sample, &old, change};
      const int count = pic.changes[static_cast<size_t>(change)];
      svg += "<g class=\"legend-change\" data-change=\"" + std::string(ChangeName(change)) +
             "\" data-count=\"" + std::to_string(count) + "\">\n";
      icon(x + 10, y - 4, "<g transform=\"scale(0.8)\">" + Paint(p) + "</g>");
      text(x + 34, y, words);
      text(x + 340, y, std::to_string(count), kRight);
      svg += "</g>\n";
      y += 26;
    }
  } else {
    icon(x + 10, y - 4, Shape(kPolygonClass, "#c4c4c4", kStroke, 1));
    text(x + 34, y, "filled with its colour number's colour");
    y += 26;
    icon(x + 10, y - 4, Shape(kRunwayClass, "none", kStroke, 1));
    text(x + 34, y, "hollow: the class has no colour byte");
    y += 26;
  }
  svg += "<rect x=\"" + Px(x) + "\" y=\"" + Px(y - 11) +
         "\" width=\"20\" height=\"14\" fill=\"none\" stroke=\"#404040\" "
         "stroke-dasharray=\"4,3\"/>\n";
  text(x + 34, y, "area of the detail panel");

  // The colours the elements use (and used, in a comparison).
  std::array<bool, kColourRows> used{};
  for (const Placed& p : pic.placed) {
    for (const Element* e : {p.element, p.before}) {
      if (e != nullptr && e->colour >= 0) used[static_cast<size_t>(e->colour)] = true;
    }
  }
  x = kOverviewLeft + 720;
  y = kLegendTop;
  text(x, y, "Colours", kHeading);
  y += 24;
  int shown = 0;
  for (size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    const double cx = x + (shown / 8) * 190;
    const double cy = y + (shown % 8) * kLegendRow;
    svg += "<rect class=\"legend-colour\" x=\"" + Px(cx + 3) + "\" y=\"" + Px(cy - 10) +
           "\" width=\"16\" height=\"11\" fill=\"" + std::string(kPalette[c].rgb) + "\" stroke=\"" +
           std::string(kStroke) + "\"/>\n";
    text(cx + 30, cy, std::to_string(c) + "  " + std::string(kPalette[c].name));
    ++shown;
  }
  if (shown == 0) text(x, y, "no element has a colour number");
  svg += "</g>\n";
  return svg;
}

}  // namespace vek::maps
