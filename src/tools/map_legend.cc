/*
 * Draws the legend of a map as one SVG group: the class table with its counts, the symbols, and
 * the colours in use, side by side from left to right. Columns are placed by measuring their
 * texts, and each later part starts a fixed gap beyond the one before, so a longer label or count
 * pushes the rest to the right. A comparison adds the source's counts and replaces the two rows
 * about filled and hollow markers with its four kinds of change. The picture is read, not altered,
 * and must already hold its counts, changes and placed elements.
 */
#include "tools/map_legend.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/map_text.h"

namespace vek::maps {

namespace {

// Serves both to measure headings and as their font-size, so that the room reserved matches what
// is drawn.
constexpr double kHeadingSize = 14;
// Between the columns of a table, and between the legend's three parts.
constexpr double kColumnGap = 12;
constexpr double kPartGap = 50;
// Where a row's text begins after its icon.
constexpr double kClassText = 30;
constexpr double kSymbolText = 34;
constexpr double kColourText = 30;

// Gives 0 for an empty list, which a single map relies on when it measures its empty list of
// change counts.
double Widest(const std::vector<std::string>& texts, double size = kTextSize) {
  double widest = 0;
  for (const std::string& t : texts) widest = std::max(widest, TextWidth(t, size));
  return widest;
}

}  // namespace

std::string DrawLegend(const Picture& pic) {
  std::string svg;
  // The text is escaped, but extra is pasted into the tag as it stands, so it must be ready-made
  // attributes with a leading blank.
  auto text = [&svg](double tx, double ty, std::string_view t, std::string_view extra = "") {
    svg += "<text x=\"" + Px(tx) + "\" y=\"" + Px(ty) + "\"" + std::string(extra) + ">" +
           XmlText(t) + "</text>\n";
  };
  // The body is finished SVG drawn around the origin; the group moves that origin to the given
  // place.
  auto icon = [&svg](double ix, double iy, std::string_view body) {
    svg += "<g class=\"legend-icon\" transform=\"translate(" + Px(ix) + " " + Px(iy) + ")\">" +
           std::string(body) + "</g>\n";
  };
  const std::string heading = " font-weight=\"bold\" font-size=\"" + Fixed(kHeadingSize, 0) + "\"";
  constexpr std::string_view kEnd = " text-anchor=\"end\"";
  svg += "<g class=\"legend\">\n";

  // Classes with their counts; a comparison counts the source's beside the created file's. The
  // count columns stand where the widest label, count and column heading leave room for them.
  const std::string classesHeading = "Element classes";
  // "Total" and the total counts share columns with the class rows, so they are measured along
  // with them.
  std::vector<std::string> labels = {"Total"};
  std::vector<std::string> counts = {std::to_string(pic.elements),
                                     std::to_string(pic.sourceElements)};
  for (int cls = 1; cls <= kClassCount; ++cls) {
    labels.push_back(Label(cls));
    counts.push_back(std::to_string(pic.counts[static_cast<size_t>(cls)]));
    counts.push_back(std::to_string(pic.sourceCounts[static_cast<size_t>(cls)]));
  }
  double x = kOverviewLeft;
  double y = kLegendTop;
  // Counts are anchored at their end, so sourceRight and countRight are right edges. If labels end
  // at 150 and the widest count is 20, sourceRight is 150 + 12 + 20 = 182; with "created" 40 wide,
  // countRight is 182 + 12 + 40 = 234.
  const double labelsEnd = x + kClassText + Widest(labels);
  const double countWidth = Widest(counts);
  double sourceRight = labelsEnd + kColumnGap + countWidth;
  double countRight = sourceRight;
  if (pic.comparison) {
    // The word "source" stands on the same line as the bold heading, so the column moves right
    // when the heading would run into it.
    sourceRight = std::max(sourceRight, x + TextWidth(classesHeading, kHeadingSize) + kColumnGap +
                                            TextWidth("source", kTextSize));
    countRight = sourceRight + kColumnGap + std::max(countWidth, TextWidth("created", kTextSize));
  }
  text(x, y, classesHeading, heading);
  if (pic.comparison) {
    text(sourceRight, y, "source", kEnd);
    text(countRight, y, "created", kEnd);
  }
  y += 24;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const int count = pic.counts[static_cast<size_t>(cls)];
    // A class without a colour byte has a negative colourOffset and is shown hollow, the others
    // grey, which is the distinction a single map's symbol rows explain.
    const bool coloured = kClassLayouts[static_cast<size_t>(cls)].colourOffset >= 0;
    // y is the baseline of the row's text; the icon is centred 4 above it to sit level with the
    // letters.
    icon(x + 10, y - 4, Shape(cls, coloured ? "#c4c4c4" : "none", kStroke, 1));
    svg += "<g class=\"legend-class\" data-class=\"" + std::to_string(cls) + "\" data-count=\"" +
           std::to_string(count) + "\"";
    if (pic.comparison) {
      svg += " data-source-count=\"" + std::to_string(pic.sourceCounts[static_cast<size_t>(cls)]) +
             "\"";
    }
    svg += "><text x=\"" + Px(x + kClassText) + "\" y=\"" + Px(y) + "\">" + XmlText(Label(cls)) +
           "</text>";
    if (pic.comparison) {
      svg += "<text x=\"" + Px(sourceRight) + "\" y=\"" + Px(y) + "\" text-anchor=\"end\">" +
             std::to_string(pic.sourceCounts[static_cast<size_t>(cls)]) + "</text>";
    }
    svg += "<text x=\"" + Px(countRight) + "\" y=\"" + Px(y) + "\" text-anchor=\"end\">" +
           std::to_string(count) + "</text></g>\n";
    y += kLegendRow;
  }
  // After the loop y is already the baseline of the row below the last class. At y = 300 the line
  // is drawn at 287 and the total at 302.
  svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(y - 13) + "\" x2=\"" + Px(countRight) +
         "\" y2=\"" + Px(y - 13) + "\" stroke=\"#7a7a7a\"/>\n";
  text(x + kClassText, y + 2, "Total");
  if (pic.comparison) text(sourceRight, y + 2, std::to_string(pic.sourceElements), kEnd);
  text(countRight, y + 2, std::to_string(pic.elements), kEnd);

  // Symbols; a comparison shows its four kinds of element with their counts instead of the
  // ways of filling a marker.
  x = std::max(countRight, x + TextWidth(classesHeading, kHeadingSize)) + kPartGap;
  y = kLegendTop;
  const std::array<std::pair<Change, std::string>, 4> changes = {{
      {Change::kUnchanged, "unchanged: filled with its colour, if any"},
      {Change::kChanged, "changed: old colour around the new"},
      {Change::kAdded, "added"},
      {Change::kRemoved, "removed, where it was"},
  }};
  // The first four texts are used by index in both kinds of map, and indexes 4 and 5 are the two
  // added for a single map. A new text in between would shift the rows drawn below.
  std::vector<std::string> words = {"scenery centre", "ILS, arrow along its course",
                                    "altered (carries the VEK marker)", "area of the detail panel"};
  std::vector<std::string> changeCounts;
  if (pic.comparison) {
    // Fills changeCounts in the order of changes, so that index k means the same row in both when
    // they are drawn.
    for (const auto& [change, row] : changes) {
      words.push_back(row);
      changeCounts.push_back(std::to_string(pic.changes[static_cast<size_t>(change)]));
    }
  } else {
    words.insert(words.end(), {"filled with its colour number's colour",
                               "hollow: the class has no colour byte"});
  }
  const double changeCountRight =
      x + kSymbolText + Widest(words) + kColumnGap + Widest(changeCounts);
  const double symbolsEnd = pic.comparison ? changeCountRight : x + kSymbolText + Widest(words);
  text(x, y, "Symbols", heading);
  y += 26;
  icon(x + 10, y - 4, CentreMark());
  text(x + kSymbolText, y, words[0]);
  y += 28;
  // SVG paints in document order, so the arrow comes first and the marker lies over its start.
  icon(x + 10, y - 4,
       "<g transform=\"scale(0.55)\">" + CourseArrow(45, "legend-course") + "</g>" +
           Shape(kNavaidClass, "none", kStroke, 1));
  text(x + kSymbolText, y, words[1]);
  y += 26;
  icon(x + 10, y - 4, Shape(kPolygonClass, "none", kAlteredStroke, 2.5));
  text(x + kSymbolText, y, words[2]);
  y += 26;
  if (pic.comparison) {
    Element sample, old;
    sample.cls = old.cls = kPolygonClass;
    sample.colour = 5;
    old.colour = 9;
    for (size_t k = 0; k < changes.size(); ++k) {
      const Placed p{&sample, &old, changes[k].first};
      // Icon, words and count go inside one group, closed at the end of the pass, so the row can
      // be found by its change name.
      svg += "<g class=\"legend-change\" data-change=\"" +
             std::string(ChangeName(changes[k].first)) + "\" data-count=\"" + changeCounts[k] +
             "\">\n";
      icon(x + 10, y - 4, "<g transform=\"scale(0.8)\">" + Paint(p) + "</g>");
      text(x + kSymbolText, y, changes[k].second);
      text(changeCountRight, y, changeCounts[k], kEnd);
      svg += "</g>\n";
      y += 26;
    }
  } else {
    icon(x + 10, y - 4, Shape(kPolygonClass, "#c4c4c4", kStroke, 1));
    text(x + kSymbolText, y, words[4]);
    y += 26;
    icon(x + 10, y - 4, Shape(kRunwayClass, "none", kStroke, 1));
    text(x + kSymbolText, y, words[5]);
    y += 26;
  }
  // Comes after the rows that depend on the kind of map, so it ends the list in both. The box
  // reaches from 11 above the baseline to 3 below it.
  svg += "<rect x=\"" + Px(x) + "\" y=\"" + Px(y - 11) +
         "\" width=\"20\" height=\"14\" fill=\"none\" stroke=\"#404040\" "
         "stroke-dasharray=\"4,3\"/>\n";
  text(x + kSymbolText, y, words[3]);

  // The colours the elements use (and used, in a comparison), eight to a column.
  std::array<bool, kColourRows> used{};
  // An element from the source counts too, so a colour that was given up still appears. The before
  // pointer is null in a single map, and a negative colour means none. Colours must stay below
  // kColourRows, as they index the array directly.
  for (const Placed& p : pic.placed) {
    for (const Element* e : {p.element, p.before}) {
      if (e != nullptr && e->colour >= 0) used[static_cast<size_t>(e->colour)] = true;
    }
  }
  // Built for all colours, used or not, so that a colour's number is its index here and the column
  // width does not depend on which colours occur.
  std::vector<std::string> entries;
  for (size_t c = 0; c < used.size(); ++c) {
    entries.push_back(std::to_string(c) + "  " + std::string(kPalette[c].name));
  }
  const double columnWidth = kColourText + Widest(entries) + kColumnGap;
  x = symbolsEnd + kPartGap;
  y = kLegendTop;
  text(x, y, "Colours", heading);
  y += 24;
  int shown = 0;
  for (size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    // The integer division picks the column and the remainder the row. The tenth colour shown has
    // shown = 9, so it goes to column 1, row 1: one columnWidth to the right and one kLegendRow
    // down.
    const double cx = x + (shown / 8) * columnWidth;
    const double cy = y + (shown % 8) * kLegendRow;
    svg += "<rect class=\"legend-colour\" x=\"" + Px(cx + 3) + "\" y=\"" + Px(cy - 10) +
           "\" width=\"16\" height=\"11\" fill=\"" + std::string(kPalette[c].rgb) + "\" stroke=\"" +
           std::string(kStroke) + "\"/>\n";
    text(cx + kColourText, cy, entries[c]);
    // Counts entries drawn, not colour numbers, so skipped colours leave no holes in the columns.
    ++shown;
  }
  // Takes the place of the first entry, so the heading does not stand over an empty space.
  if (shown == 0) text(x, y, "no element has a colour number");
  svg += "</g>\n";
  return svg;
}

}  // namespace vek::maps
