/*
 * Draws a Picture as one SVG document with two square panels, one holding the whole scenery and
 * one enlarging the area around the centre. DrawMap sizes the whole-scenery panel first, because
 * the enlarged one is limited by its span, then groups the elements by position once and draws
 * both panels from that grouping. Everything is appended to a single string and SVG paints in
 * document order, so the order of the appends decides what covers what: background, axes, marks,
 * legend. The small shape and text helpers at the end work around the origin or on plain strings,
 * and the marker code moves their output into place.
 */
#include "tools/map_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <utility>

#include "base/text.h"
#include "tools/map_text.h"

namespace vek::maps {

namespace {

constexpr std::string_view kCourseColour = "#b00060";
constexpr std::string_view kCentreColour = "#c00000";
// The marks of a comparison, in colours no colour number draws.
constexpr std::string_view kChangedStroke = "#7a1fd0";
constexpr std::string_view kAddedStroke = "#00a050";
constexpr std::string_view kRemovedStroke = "#e00000";
// Used twice: Paint scales the halo by it and MarkReach widens the mark's box by it, so that
// counts stay clear of what is really drawn.
constexpr double kHaloScale = 1.8;
constexpr double kTitleSize = 18;
constexpr double kAxisNameSize = 13;

// The marker outline of each class, centred on the element's position, without its paint, and
// how far it reaches from the position left and right, up and down.
struct Outline {
  // An opened tag without its end; Shape adds the paint attributes and the closing "/>".
  std::string_view shape;
  double halfWidth;
  double halfHeight;
};
// Indexed by class number. Classes count from 1, so entry 0 only fills the place.
constexpr std::array<Outline, kClassCount + 1> kOutlines = {{
    {"", 0, 0},
    {"<circle r=\"6\"", 6, 6},
    {"<rect x=\"-6\" y=\"-6\" width=\"12\" height=\"12\"", 6, 6},
    {"<polygon points=\"0,-8 8,0 0,8 -8,0\"", 8, 8},
    {"<polygon points=\"-7,-5 7,-5 0,7\"", 7, 7},
    {"<polygon points=\"-2,-7 2,-7 2,-2 7,-2 7,2 2,2 2,7 -2,7 -2,2 -7,2 -7,-2 -2,-2\"", 7, 7},
    {"<rect x=\"-10\" y=\"-3\" width=\"20\" height=\"6\"", 10, 3},
    {"<polygon points=\"-8,6 8,6 0,-8\"", 8, 8},
    {"<polygon points=\"-7,0 -3.5,-6 3.5,-6 7,0 3.5,6 -3.5,6\"", 7, 6},
    {"<polygon points=\"-6,7 6,7 6,-1 0,-7 -6,-1\"", 6, 7},
}};
// Half the widest stroke a marker is drawn with.
constexpr double kStrokeReach = 1.25;
// MarkReach computes with these two lengths, while CourseArrow has the same 34 and 4.5 written
// into its path; change them together or counts will land on arrows.
constexpr double kArrowLength = 34;
constexpr double kArrowHalfWidth = 4.5;

// Classes drawn first lie underneath: large features first, navaids on top.
constexpr std::array<int, kClassCount> kDrawingOrder = {
    kMountainClass, kRunwayClass, kPolygonClass,  kRiverClass, kRoadClass,
    kLineClass,     kGateClass,   kBuildingClass, kNavaidClass};

// A colour of -1 or one beyond the palette gives "none", which leaves a hollow outline instead of
// reading outside the table.
std::string Fill(int colour) {
  return colour >= 0 && colour < kColourRows
             ? std::string(kPalette[static_cast<size_t>(colour)].rgb)
             : "none";
}

// Multiples of 1, 2 or 5 times a power of ten, about six to a side.
double TickStep(double span) {
  // For a span of 112 the rough step is 18.7 and the power 10; 10 is too small, 20 is enough, so
  // the step is 20. The span must be above zero for the logarithm, which the lower limits in
  // Overview and Detail ensure.
  double rough = span / 6;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  // Reached when the rough step is above five powers: a span of 420 gives 70, which 50 does not
  // cover, so the step is 100.
  return 10 * power;
}

// Just enough decimals to tell neighbouring ticks apart: a step of 0.2 gives 1, a step of 20 gives
// 0. The tiny addend keeps a power of ten such as 0.001 from falling just under its whole
// logarithm and gaining a decimal.
int TickDecimals(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// A square panel showing the square of the scenery whose west and north edges are given, with
// the same scale east and north.
struct Panel {
  // Also forms the id of the panel's clip path, so two panels in one document need different
  // names.
  std::string name;
  // In units of the drawing; west, north and span are in scenery units.
  double left = 0;
  double west = 0;
  double north = 0;
  double span = 1;
  double X(double east) const { return left + (east - west) / span * kPanelSize; }
  // North grows upwards but SVG's y grows downwards, hence the distance is taken from the north
  // edge.
  double Y(double n) const { return kPanelTop + (north - n) / span * kPanelSize; }
  // The edges count as inside, so an element exactly on the frame is shown.
  bool Shows(double east, double n) const {
    return east >= west && east <= west + span && n <= north && n >= north - span;
  }
};

// Every element of the picture (both sceneries of a comparison) and the centre, with a margin.
Panel Overview(const Picture& pic) {
  // Starting from the centre keeps it in view and gives a picture without elements a valid extent.
  double minE = pic.centreEast, maxE = pic.centreEast, minN = pic.centreNorth,
         maxN = pic.centreNorth;
  auto take = [&](const Element& e) {
    minE = std::min(minE, e.view.east());
    maxE = std::max(maxE, e.view.east());
    minN = std::min(minN, e.view.north());
    maxN = std::max(maxN, e.view.north());
  };
  for (const Placed& p : pic.placed) {
    take(*p.element);
    if (p.before != nullptr) take(*p.before);
  }
  Panel p;
  p.name = "overview";
  p.left = kOverviewLeft;
  // The longer side decides, since the panel is square. The minimum of 1 keeps X and Y from
  // dividing by zero when everything lies at one point. Elements from 0 to 100 east and 0 to 40
  // north give a span of 112, west -6 and north 76, which leaves a margin of 6 on the longer side.
  p.span = std::max({maxE - minE, maxN - minN, 1.0}) * 1.12;
  p.west = (minE + maxE) / 2 - p.span / 2;
  p.north = (minN + maxN) / 2 + p.span / 2;
  return p;
}

// The square around the centre that holds the nearer 60% of the elements, so that a crowded
// airfield is readable beside far mountains and beacons; between 1/64 and 1/3 of the overview.
Panel Detail(const Picture& pic, const Panel& overview) {
  std::vector<double> distances;
  for (const Placed& p : pic.placed) {
    // The larger of the two offsets, not the straight distance: it is half the side of the
    // smallest centred square that holds the element.
    distances.push_back(std::max(std::abs(p.element->view.east() - pic.centreEast),
                                 std::abs(p.element->view.north() - pic.centreNorth)));
  }
  double reach = 0;
  if (!distances.empty()) {
    // The index of the 60% point, rounded up in whole numbers: 5 elements give 39 / 10 - 1 = 2,
    // the third nearest, and 1 element gives 0. With no elements the subtraction would wrap
    // around, hence the check above.
    const size_t k = (distances.size() * 6 + 9) / 10 - 1;
    // Only the k-th smallest distance is wanted, so a full sort is not needed.
    std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(k),
                     distances.end());
    reach = distances[k];
  }
  Panel p;
  p.name = "detail";
  p.left = kDetailLeft;
  // Twice the reach is the side of the square and 1.25 its margin. With an overview span of 112 a
  // reach of 10 gives 25, between the limits 1.75 and 37.3; a reach of 0 gives 1.75, so the span
  // stays above zero.
  p.span = std::clamp(reach * 2 * 1.25, overview.span / 64, overview.span / 3);
  p.west = pic.centreEast - p.span / 2;
  p.north = pic.centreNorth + p.span / 2;
  return p;
}

void Axes(std::string& svg, const Panel& p, std::string_view heading) {
  const double right = p.left + kPanelSize, bottom = kPanelTop + kPanelSize;
  svg += "<g class=\"axes\" data-panel=\"" + p.name + "\">\n";
  svg += "<text x=\"" + Px(p.left) + "\" y=\"" + Px(kPanelTop - 10) +
         "\" font-size=\"14\" font-weight=\"bold\">" + XmlText(heading) + "</text>\n";
  svg += "<rect x=\"" + Px(p.left) + "\" y=\"" + Px(kPanelTop) + "\" width=\"" + Px(kPanelSize) +
         "\" height=\"" + Px(kPanelSize) + "\" fill=\"#f6f5ee\" stroke=\"#7a7a7a\"/>\n";
  // The decimals follow from the step, so both are worked out once per panel and shared by the
  // east and north labels.
  const double step = TickStep(p.span);
  const int decimals = TickDecimals(step);
  // A label that would touch the one before it is left out; its grid line stays.
  double labelsEnd = -kWidth;
  // Ticks are whole multiples of the step, counted in k, so that rounding errors do not add up
  // along the axis. With west -6, span 112 and step 20 they run from 0 to 100.
  for (double k = std::ceil(p.west / step); k * step <= p.west + p.span; k += 1) {
    const double x = p.X(k * step);
    svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(kPanelTop) + "\" x2=\"" + Px(x) + "\" y2=\"" +
           Px(bottom + 5) + "\" stroke=\"#dddad0\"/>\n";
    const std::string label = Fixed(k * step, decimals);
    const Box box = TextBox(x, bottom + 21, label, kTextSize, Anchor::kMiddle);
    if (box.left < labelsEnd + kTextGap) continue;
    labelsEnd = box.right;
    svg += "<text x=\"" + Px(x) + "\" y=\"" + Px(bottom + 21) + "\" text-anchor=\"middle\">" +
           label + "</text>\n";
  }
  // The widest north label decides how far left the axis name must stand, so the name can only be
  // placed after this loop.
  double widest = 0;
  for (double k = std::ceil((p.north - p.span) / step); k * step <= p.north; k += 1) {
    const double y = p.Y(k * step);
    const std::string label = Fixed(k * step, decimals);
    widest = std::max(widest, TextWidth(label, kTextSize));
    svg += "<line x1=\"" + Px(p.left - 5) + "\" y1=\"" + Px(y) + "\" x2=\"" + Px(right) +
           "\" y2=\"" + Px(y) + "\" stroke=\"#dddad0\"/>\n";
    svg += "<text x=\"" + Px(p.left - 8) + "\" y=\"" + Px(y + 4) + "\" text-anchor=\"end\">" +
           label + "</text>\n";
  }
  const std::string nameSize = " font-size=\"" + Fixed(kAxisNameSize, 0) + "\"";
  svg += "<text x=\"" + Px(p.left + kPanelSize / 2) + "\" y=\"" + Px(bottom + 44) +
         "\" text-anchor=\"middle\"" + nameSize + ">east (scenery units)</text>\n";
  // Turned a quarter left, the name's descent lies towards the labels.
  const double nameX = p.left - 8 - widest - kTextGap - kDescent * kAxisNameSize;
  svg += "<text transform=\"translate(" + Px(nameX) + " " + Px(kPanelTop + kPanelSize / 2) +
         ") rotate(-90)\" text-anchor=\"middle\"" + nameSize + ">north (scenery units)</text>\n";
  svg += "</g>\n";
}

std::string ColourName(int colour) { return colour < 0 ? "none" : std::to_string(colour); }

// What changed from an element of the source to its partner, for the tooltip.
std::string Differences(const Element& a, const Element& b) {
  std::vector<std::string> d;
  // Compares the printed texts, not the values: courses of 90.001 and 90.004 both print as 90.00
  // and are not reported as different.
  auto differ = [&d](std::string_view what, const std::string& x, const std::string& y) {
    if (x != y) d.push_back(std::string(what) + x + " \u2192 " + y);
  };
  differ("range ", std::to_string(a.view.range), std::to_string(b.view.range));
  differ("day colour ", ColourName(a.colour), ColourName(b.colour));
  // When only one side has a block, the other side's single colour stands in: colour 7 before and
  // a dusk colour of 9 after reads "dusk colour 7 → 9".
  if (a.dusk >= 0 || b.dusk >= 0) {
    // Without a time-of-day block an element has its one colour at every time of day.
    differ("dusk colour ", ColourName(a.dusk >= 0 ? a.dusk : a.colour),
           ColourName(b.dusk >= 0 ? b.dusk : b.colour));
    differ("night colour ", ColourName(a.night >= 0 ? a.night : a.colour),
           ColourName(b.night >= 0 ? b.night : b.colour));
  }
  differ("north ", PictureField(a.view.north()), PictureField(b.view.north()));
  differ("east ", PictureField(a.view.east()), PictureField(b.view.east()));
  differ("", a.radio.empty() ? "no radio" : a.radio, b.radio.empty() ? "no radio" : b.radio);
  // When only one of the two is an ILS there are no two courses to compare; the radio text above
  // carries the kind.
  if (a.ils && b.ils) differ("course ", Fixed(a.course, 2), Fixed(b.course, 2));
  differ("type ", std::to_string(a.view.type), std::to_string(b.view.type));
  if (a.view.altered != b.view.altered) {
    d.push_back(b.view.altered ? "marked altered" : "altered marker gone");
  }
  differ("length ", std::to_string(a.length), std::to_string(b.length));
  // Changed elements differ in their bytes, but the difference may lie in none of the fields
  // above; the tooltip then still says something.
  if (d.empty()) d.push_back("other bytes");
  std::string text;
  for (const std::string& item : d) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Returns plain text; Markers escapes it before it goes into the document.
std::string Title(const Element& e) {
  std::string t = Label(e.cls) + " #" + std::to_string(e.number) + " ";
  if (!e.radio.empty()) t += " " + e.radio;
  if (e.ils) t += " course " + Fixed(e.course, 2);
  t += " " + std::string(e.view.altered ? "**" : "") + "R:" + IntegerForm(e.view.range);
  t += "N:" + PictureField(e.view.north()) + " E:" + PictureField(e.view.east());
  if (e.colour >= 0) {
    t += " Color:" + IntegerForm(e.colour) +
         std::string(kPalette[static_cast<size_t>(e.colour)].name);
  }
  if (e.view.altered) t += " (altered)";
  return t;
}

std::string PlacedTitle(const Placed& p) {
  // Tells the number the element had in the source when deletions or insertions before it shifted
  // it. A removed element is its own partner, so nothing is added for it.
  std::string renumbered;
  if (p.before != nullptr && p.before->number != p.element->number) {
    renumbered = " (source #" + std::to_string(p.before->number) + ")";
  }
  switch (p.change) {
    case Change::kNone:
      return Title(*p.element);
    case Change::kUnchanged:
      return "unchanged: " + Title(*p.element) + renumbered;
    case Change::kChanged:
      // The line break separates the element from its differences; Markers splits the text there
      // before escaping it.
      return "changed: " + Title(*p.element) + renumbered + "\n    " +
             Differences(*p.before, *p.element);
    case Change::kAdded:
      return "added: " + Title(*p.element);
    case Change::kRemoved:
      return "removed: " + Title(*p.element);
  }
  return {};
}

// The class name tells the centre of one panel from that of the other, while the data attributes
// carry the same scenery coordinates in both.
std::string CentreGroup(const Picture& pic, const Panel& p, std::string_view cls) {
  return "<g class=\"" + std::string(cls) + "\" data-east=\"" + Fixed(pic.centreEast, 4) +
         "\" data-north=\"" + Fixed(pic.centreNorth, 4) + "\" transform=\"translate(" +
         Px(p.X(pic.centreEast)) + " " + Px(p.Y(pic.centreNorth)) + ")\">" + CentreMark() +
         "</g>\n";
}

// Elements at one position, in the drawing order of their classes.
struct Spot {
  double east = 0;
  double north = 0;
  // Point into the picture's list, so the picture must outlive the spots and its list must not
  // change meanwhile.
  std::vector<const Placed*> members;
};

std::vector<Spot> Spots(const Picture& pic) {
  std::vector<Spot> spots;
  // Holds indices rather than pointers, because the vector of spots moves its contents as it
  // grows.
  std::map<std::pair<double, double>, size_t> at;
  // Going class by class puts both the members of a spot and the spots themselves in drawing
  // order. A spot takes the depth of its first member: a runway and a navaid at one position form
  // a spot that is drawn among the runways.
  for (int cls : kDrawingOrder) {
    for (const Placed& p : pic.placed) {
      if (p.element->cls != cls) continue;
      // Positions must be exactly equal to share a spot; elements a hair apart get markers of
      // their own.
      const std::pair<double, double> key(p.element->view.east(), p.element->view.north());
      // The offered index is the one the next spot will get; when the position is already known,
      // the stored index is kept.
      auto [it, fresh] = at.try_emplace(key, spots.size());
      if (fresh) spots.push_back({key.first, key.second, {}});
      spots[it->second].members.push_back(&p);
    }
  }
  // What a comparison is about lies on top: changed elements over added and removed ones, these
  // over unchanged ones.
  constexpr std::array<int, kChangeNames.size()> kRank = {0, 0, 3, 2, 1};
  for (Spot& spot : spots) {
    // The sort must be stable, so that members of equal rank keep the drawing order of their
    // classes. Without a comparison every rank is 0 and nothing moves.
    std::stable_sort(
        spot.members.begin(), spot.members.end(), [&](const Placed* a, const Placed* b) {
          return kRank[static_cast<size_t>(a->change)] < kRank[static_cast<size_t>(b->change)];
        });
  }
  return spots;
}

// How far an element's mark reaches from its position: its outline (in a halo when changed or
// added) with its stroke, and an ILS's course arrow.
Box MarkReach(const Placed& p) {
  // The box is relative to the element's position, with y downwards. A circle of radius 6 reaches
  // 7.25 when plain and 6 * 1.8 + 1.25 = 12.05 inside a halo.
  const Outline& o = kOutlines[static_cast<size_t>(p.element->cls)];
  const bool halo = p.change == Change::kChanged || p.change == Change::kAdded;
  const double scale = halo ? kHaloScale : 1;
  const double w = o.halfWidth * scale + kStrokeReach, h = o.halfHeight * scale + kStrokeReach;
  Box box{-w, -h, w, h};
  if (p.element->ils) {
    // The course runs clockwise from north, so the sine gives the way right and the negated cosine
    // the way down. A course of 90 puts the tip at 34, 0 and the right edge at 38.5.
    const double turn = p.element->course * std::numbers::pi / 180;
    const double tipX = kArrowLength * std::sin(turn), tipY = -kArrowLength * std::cos(turn);
    // The arrow starts at the position, so 0 belongs to its extent as well as the tip. Its half
    // width is added on every side whatever the direction, which makes the box a little generous.
    box.left = std::min(box.left, std::min(0.0, tipX) - kArrowHalfWidth);
    box.right = std::max(box.right, std::max(0.0, tipX) + kArrowHalfWidth);
    box.top = std::min(box.top, std::min(0.0, tipY) - kArrowHalfWidth);
    box.bottom = std::max(box.bottom, std::max(0.0, tipY) + kArrowHalfWidth);
  }
  return box;
}

constexpr double kBadgeSize = 10;

struct Badge {
  double x = 0;
  double y = 0;
  Anchor anchor = Anchor::kStart;
};

// The count of a position's elements goes beside its marker, at the first corner where it stays
// inside the panel and clear of every other position's marks and of the counts placed before;
// nowhere when no corner is free (the marker's title still lists them all).
std::optional<Badge> PlaceBadge(std::string_view count, double x, double y, size_t own,
                                const std::vector<Box>& reaches, std::vector<Box>& badges,
                                const Panel& p) {
  const Box panel{p.left, kPanelTop, p.left + kPanelSize, kPanelTop + kPanelSize};
  // Tried in this order: upper right, upper left, lower right, lower left. The left corners anchor
  // the text at its end, so that longer counts grow away from the marker.
  constexpr std::array<Badge, 4> kCorners = {{{9, -8, Anchor::kStart},
                                              {-9, -8, Anchor::kEnd},
                                              {9, 16, Anchor::kStart},
                                              {-9, 16, Anchor::kEnd}}};
  for (const Badge& corner : kCorners) {
    const Badge badge{x + corner.x, y + corner.y, corner.anchor};
    const Box box = TextBox(badge.x, badge.y, count, kBadgeSize, badge.anchor);
    if (!box.Inside(panel)) continue;
    bool clear = true;
    // The position's own marks are left out of the test, as the count is meant to sit close to
    // them; with wide marks no corner would otherwise be free.
    for (size_t k = 0; clear && k < reaches.size(); ++k)
      clear = k == own || !box.Overlaps(reaches[k]);
    for (size_t k = 0; clear && k < badges.size(); ++k) clear = !box.Overlaps(badges[k]);
    if (clear) {
      // Recorded only once accepted, so that later counts keep clear of it.
      badges.push_back(box);
      return badge;
    }
  }
  return std::nullopt;
}

// One marker per position, whose title lists every element there; inside it one mark per
// element. markerClass tells the overview's marks from the detail's copies.
void Markers(std::string& svg, const Picture& pic, const std::vector<Spot>& spots, const Panel& p,
             std::string_view markerClass) {
  // The whole-scenery panel was sized to hold every position, so only the other panel filters
  // them.
  const bool overview = markerClass == "marker";
  // The positions this panel shows, and how far the marks at each reach.
  std::vector<const Spot*> shown;
  // Runs parallel to the shown positions: the same index finds a position and its box, and
  // PlaceBadge uses it to recognise its own box. All boxes must be known before the first count is
  // placed, hence the separate loop.
  std::vector<Box> reaches;
  for (const Spot& spot : spots) {
    if (!overview && !p.Shows(spot.east, spot.north)) continue;
    const double x = p.X(spot.east), y = p.Y(spot.north);
    // Starts as the bare point and grows by the box of each member, moved to the panel's
    // coordinates.
    Box reach{x, y, x, y};
    for (const Placed* m : spot.members) {
      const Box mark = MarkReach(*m);
      reach = {std::min(reach.left, x + mark.left), std::min(reach.top, y + mark.top),
               std::max(reach.right, x + mark.right), std::max(reach.bottom, y + mark.bottom)};
    }
    shown.push_back(&spot);
    reaches.push_back(reach);
  }
  std::vector<Box> badges;
  // Cuts marks at the frame, including lines of moved elements that start outside the panel.
  svg += "<clipPath id=\"clip-" + p.name + "\"><rect x=\"" + Px(p.left) + "\" y=\"" +
         Px(kPanelTop) + "\" width=\"" + Px(kPanelSize) + "\" height=\"" + Px(kPanelSize) +
         "\"/></clipPath>\n";
  svg += "<g class=\"elements\" data-panel=\"" + p.name + "\" clip-path=\"url(#clip-" + p.name +
         ")\">\n";
  // Under the markers, so that elements at the centre stay visible.
  svg += CentreGroup(pic, p, overview ? "centre" : "detail-centre");
  for (size_t index = 0; index < shown.size(); ++index) {
    const Spot& spot = *shown[index];
    const double x = p.X(spot.east), y = p.Y(spot.north);
    std::string title;
    for (const Placed* m : spot.members) {
      const std::string lines = PlacedTitle(*m);
      std::string_view text = lines;
      // Line ends survive in a tooltip; XmlText would replace them.
      for (size_t end = 0; end != std::string_view::npos;) {
        end = text.find('\n');
        if (!title.empty()) title += '\n';
        title += XmlText(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      }
    }
    svg += "<g class=\"" + std::string(overview ? "position" : "detail-position") +
           "\" data-count=\"" + std::to_string(spot.members.size()) + "\"><title>" + title +
           "</title>\n";
    for (const Placed* m : spot.members) {
      const Element& e = *m->element;
      svg += "<g class=\"" + std::string(markerClass) + "\" data-class=\"" + std::to_string(e.cls) +
             "\"";
      // A removed element has no number in the created file; its source number is written below
      // instead.
      if (m->change != Change::kRemoved) {
        svg += " data-element=\"" + std::to_string(e.number) + "\"";
      }
      if (m->change != Change::kNone) {
        if (m->before != nullptr) {
          svg += " data-source-element=\"" + std::to_string(m->before->number) + "\"";
        }
        svg += " data-change=\"" + std::string(ChangeName(m->change)) + "\"";
      }
      svg += " data-east=\"" + Fixed(e.view.east(), 4) + "\" data-north=\"" +
             Fixed(e.view.north(), 4) + "\"" + (e.view.altered ? " data-altered=\"1\"" : "") +
             " transform=\"translate(" + Px(x) + " " + Px(y) + ")\">";
      if (m->change == Change::kChanged &&
          (m->before->view.east() != e.view.east() || m->before->view.north() != e.view.north())) {
        // From where the element was to where it is.
        svg += "<path class=\"moved\" d=\"M" + Px(p.X(m->before->view.east()) - x) + "," +
               Px(p.Y(m->before->view.north()) - y) + " L0,0\" fill=\"none\" stroke=\"" +
               std::string(kChangedStroke) + "\" stroke-width=\"1.5\" stroke-dasharray=\"3,2\"/>";
      }
      // Before the marker, so that the marker covers the arrow's tail.
      if (e.ils) svg += CourseArrow(e.course);
      svg += Paint(*m);
      svg += "</g>\n";
    }
    const std::string count = std::to_string(spot.members.size());
    const std::optional<Badge> badge =
        spot.members.size() > 1 ? PlaceBadge(count, x, y, index, reaches, badges, p) : std::nullopt;
    if (badge) {
      // The white stroke is painted under the letters, which keeps the count readable over grid
      // lines.
      svg += "<text class=\"stack-count\" x=\"" + Px(badge->x) + "\" y=\"" + Px(badge->y) + "\"" +
             (badge->anchor == Anchor::kEnd ? " text-anchor=\"end\"" : "") + " font-size=\"" +
             Fixed(kBadgeSize, 0) +
             "\" font-weight=\"bold\" stroke=\"#ffffff\" stroke-width=\"2.5\" "
             "paint-order=\"stroke\">" +
             count + "</text>\n";
    }
    svg += "</g>\n";
  }
  svg += "</g>\n";
}

}  // namespace

// The result can stand in element content as well as in quoted attributes. Whatever is not valid
// UTF-8 becomes question marks, so that one bad byte in a name cannot make the whole document
// unreadable.
std::string XmlText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      default:
        break;
    }
    // Includes line ends and tabs, so text of several lines must be split before it comes here.
    if (c < 0x20 || c == 0x7F) {
      out += '?';
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // The number of continuation bytes the lead byte announces. A stray continuation byte, the
    // overlong leads C0 and C1 and anything above F4 get 0 and are refused.
    size_t extra = c >= 0xC2 && c <= 0xDF   ? 1
                   : c >= 0xE0 && c <= 0xEF ? 2
                   : c >= 0xF0 && c <= 0xF4 ? 3
                                            : 0;
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    bool valid = extra > 0 && i + extra < text.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && extra == 2) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      const auto c2 = static_cast<unsigned char>(text[i + 2]);
      // No overlong forms, no surrogates, and not U+FFFE or U+FFFF, which XML forbids.
      valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) &&
              !(c == 0xEF && c1 == 0xBF && c2 >= 0xBE);
    } else if (valid && extra == 3) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      // Keeps four-byte forms between U+10000 and U+10FFFF: a smaller second byte after F0 would
      // be overlong, a larger one after F4 beyond Unicode.
      valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (!valid) {
      // Only the lead byte is replaced and the next byte is examined afresh: E9 followed by "t"
      // and a space becomes "?t ", without losing the letter.
      out += '?';
      continue;
    }
    out.append(text.substr(i, extra + 1));
    i += extra;
  }
  return out;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // "-0.0" and the like read as 0.
  std::string s = text;
  // A value that rounds to zero loses its sign: -0.04 with one decimal prints as 0.0. Differences
  // relies on this too, as it compares such texts.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string Px(double value) { return Fixed(value, 1); }

// Runs of spaces in the layout's label shrink to one.
std::string Label(int cls) {
  std::string label(kClassLayouts[static_cast<size_t>(cls)].label);
  std::string out;
  for (char c : label) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string Shape(int cls, std::string_view fill, std::string_view stroke, double width,
                  std::string_view extra) {
  // A class outside the range gets the building's outline, since the empty entry 0 would leave
  // attributes without a tag.
  const int outline = cls >= kNavaidClass && cls <= kClassCount ? cls : kBuildingClass;
  return std::string(kOutlines[static_cast<size_t>(outline)].shape) + " fill=\"" +
         std::string(fill) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" +
         Fixed(width, 1) + "\"" + std::string(extra) + "/>";
}

// Drawn pointing up, which is north. SVG turns clockwise for positive angles, as courses do, so
// the course goes in unchanged.
std::string CourseArrow(double course, std::string_view cls) {
  return "<g class=\"" + std::string(cls) + "\" data-course=\"" + Fixed(course, 2) +
         "\" transform=\"rotate(" + Fixed(course, 2) + ")\"><path d=\"M0,0 V-30\" stroke=\"" +
         std::string(kCourseColour) +
         "\" stroke-width=\"2\" fill=\"none\"/><path d=\"M-4.5,-24 L0,-34 L4.5,-24 Z\" fill=\"" +
         std::string(kCourseColour) + "\"/></g>";
}

std::string CentreMark() {
  const std::string c(kCentreColour);
  return "<circle r=\"11\" fill=\"none\" stroke=\"" + c +
         "\" stroke-width=\"1.5\" stroke-dasharray=\"3,2\"/><path d=\"M-16,0 H16 M0,-16 V16\" "
         "stroke=\"" +
         c + "\" stroke-width=\"1.5\"/>";
}

std::string Paint(const Placed& p) {
  const Element& e = *p.element;
  const std::string fill = Fill(e.colour);
  // The scale enlarges the stroke too: 1.3 becomes 2.34, whose half still lies within
  // kStrokeReach.
  auto halo = [&e](std::string_view haloFill, std::string_view stroke) {
    return "<g class=\"halo\" transform=\"scale(" + Fixed(kHaloScale, 1) + ")\">" +
           Shape(e.cls, haloFill, stroke, 1.3) + "</g>";
  };
  switch (p.change) {
    case Change::kChanged:
      // The halo is filled with the colour from the source, so the old colour shows around the new
      // one.
      return halo(Fill(p.before->colour), kChangedStroke) + Shape(e.cls, fill, kStroke, 1);
    case Change::kAdded:
      return halo("none", kAddedStroke) + Shape(e.cls, fill, kStroke, 1);
    case Change::kRemoved:
      return Shape(e.cls, fill, kRemovedStroke, 2,
                   " fill-opacity=\"0.35\" stroke-dasharray=\"3,2\"") +
             "<path d=\"M-6,-6 L6,6 M-6,6 L6,-6\" stroke=\"" + std::string(kRemovedStroke) +
             "\" stroke-width=\"2\"/>";
    // Elements outside a comparison and unchanged ones. Only here does the altered mark show as a
    // stroke; the other cases use the stroke or halo for the change.
    default:
      return e.view.altered ? Shape(e.cls, fill, kAlteredStroke, 2.5)
                            : Shape(e.cls, fill, kStroke, 1);
  }
}

std::string DrawMap(const Picture& pic, std::string_view legend) {
  const Panel overview = Overview(pic);
  const Panel detail = Detail(pic, overview);
  const std::vector<Spot> spots = Spots(pic);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" viewBox=\"0 0 " +
      Px(kWidth) + " " + Px(kHeight) +
      "\" preserveAspectRatio=\"xMidYMid meet\" font-family=\"sans-serif\" font-size=\"12\" "
      "fill=\"#202020\">\n";
  svg += "<title>" + XmlText(pic.title) + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Px(kWidth) + "\" height=\"" + Px(kHeight) +
         "\" fill=\"#ffffff\"/>\n";
  // The summary at the right edge; the title takes the room left of it, shortened in the middle
  // when it is longer, with the whole title as its tooltip.
  const double summaryLeft = kPanelsRight - TextWidth(pic.summary, kTextSize);
  // Measured with the summary's width, so the title is cut before it can run into the summary.
  const std::string title =
      FitText(pic.title, kTitleSize, summaryLeft - 3 * kTextGap - kOverviewLeft);
  svg += "<text class=\"title\" x=\"" + Px(kOverviewLeft) + "\" y=\"28\" font-size=\"" +
         Fixed(kTitleSize, 0) + "\" font-weight=\"bold\">";
  if (title != pic.title) svg += "<title>" + XmlText(pic.title) + "</title>";
  svg += XmlText(title) + "</text>\n";
  svg += "<text class=\"summary\" x=\"" + Px(kPanelsRight) + "\" y=\"28\" text-anchor=\"end\">" +
         XmlText(pic.summary) + "</text>\n";
  // Both grids come before the marks, so that no grid line crosses a marker.
  Axes(svg, overview, "Whole scenery");
  Axes(svg, detail,
       "Around the centre (" + Fixed(overview.span / detail.span, 1) + " times larger)");
  Markers(svg, pic, spots, overview, "marker");
  // The detail's square in the overview's coordinates, drawn after the overview's markers so that
  // a crowded centre does not hide it.
  svg += "<rect class=\"detail-frame\" x=\"" + Px(overview.X(detail.west)) + "\" y=\"" +
         Px(overview.Y(detail.north)) + "\" width=\"" +
         Px(detail.span / overview.span * kPanelSize) + "\" height=\"" +
         Px(detail.span / overview.span * kPanelSize) +
         "\" fill=\"none\" stroke=\"#404040\" stroke-dasharray=\"4,3\"/>\n";
  Markers(svg, pic, spots, detail, "detail-marker");
  // Inserted as it stands, so it must already be finished SVG with its texts escaped.
  svg += legend;
  svg += "</svg>\n";
  return svg;
}

}  // namespace vek::maps
