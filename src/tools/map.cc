#include "tools/map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/fatal.h"
#include "base/text.h"
#include "scenery/colours.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/records.h"
#include "scenery/walk.h"

namespace vek {

namespace {

constexpr std::string_view kBadSource = " Bad source file request...";
constexpr std::string_view kSameFile = "Output file cannot be the same as input, please correct.";
constexpr std::string_view kUsage = "Usage: vek-map SCENERY [OUTPUT.svg]\n";

struct PaletteColour {
  std::string_view name;
  std::string_view rgb;
};

// One drawing colour for each colour number, named as in the colour table.
constexpr std::array<PaletteColour, kColourRows> kPalette = {{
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

constexpr bool PaletteFollowsColourTable() {
  for (size_t i = 0; i < kPalette.size(); ++i) {
    if (kPalette[i].name != kInitialColourTable[i].name) return false;
  }
  return true;
}
static_assert(PaletteFollowsColourTable(), "map palette and colour table disagree");

// Drawing layout, in pixels: the whole scenery and the area around its centre side by side,
// the legend below them.
constexpr double kPanelTop = 70;
constexpr double kPanelSize = 600;
constexpr double kOverviewLeft = 90;
constexpr double kDetailLeft = kOverviewLeft + kPanelSize + 90;
constexpr double kWidth = kDetailLeft + kPanelSize + 30;
constexpr double kLegendTop = kPanelTop + kPanelSize + 90;
constexpr double kLegendRow = 20;
constexpr double kHeight = kLegendTop + 11 * kLegendRow + 20;

constexpr std::string_view kStroke = "#202020";
constexpr std::string_view kAlteredStroke = "#d000d0";
constexpr std::string_view kCourseColour = "#b00060";
constexpr std::string_view kCentreColour = "#c00000";

// Classes drawn first lie underneath: large features first, navaids on top.
constexpr std::array<int, kClassCount> kDrawingOrder = {7, 6, 2, 3, 4, 5, 8, 9, 1};

struct MapElement {
  int cls = 0;
  int number = 0;
  ElementView view;
  int colour = -1;  // colour number, -1 when the element has none
  int32_t length = 0;
  bool ils = false;
  double course = 0;  // degrees clockwise from north, ILS only
  std::string radio;  // navaid kind and frequency, for the marker's title
};

struct Scenery {
  double centreEast = 0;
  double centreNorth = 0;
  std::vector<MapElement> elements;
  std::array<int, kClassCount + 1> counts{};
};

// A scenery held in memory, read through the same interface as a file.
class SpanFile : public File {
 public:
  explicit SpanFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  FileError Length(uint64_t* length) override {
    *length = bytes_.size();
    return FileError::kNone;
  }
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    if (position < bytes_.size()) {
      *got = std::min(out.size(), static_cast<size_t>(bytes_.size() - position));
      std::memcpy(out.data(), bytes_.data() + position, *got);
    }
    return FileError::kNone;
  }
  FileError WriteAt(uint64_t, std::span<const uint8_t>) override { return FileError::kAccessError; }
  bool TryLockExclusive() override { return true; }
  FileError Close() override { return FileError::kNone; }

 private:
  std::span<const uint8_t> bytes_;
};

std::string FileMessage(FileError error) { return FailureText(FailureFor(error)); }

bool BytesAre(std::span<const uint8_t> bytes, size_t offset,
              std::initializer_list<uint8_t> expected) {
  if (offset + expected.size() > bytes.size()) return false;
  return std::equal(expected.begin(), expected.end(), bytes.begin() + offset);
}

// The day colour of an element this system has altered: the day colour command of the line or
// area colour block, or the colour byte of a polygon copy that "patch" added to the gates.
int AlteredColour(int cls, std::span<const uint8_t> body) {
  if (cls == kLineClass && BytesAre(body, 28, {0x23, 0x0C, 0x00, 0x8C, 0x02, 0x04, 0x00}) &&
      BytesAre(body, 52, {0x12}) && body.size() > 53) {
    return body[53] & 0x0F;
  }
  if ((cls == kPolygonClass || cls == kRiverClass) &&
      BytesAre(body, 28, {0x23, 0x0F, 0x00, 0x8C, 0x02, 0x04, 0x00}) &&
      BytesAre(body, 58, {0x25, 0xE2, 0x02}) && body.size() > 61) {
    return body[61] & 0x0F;
  }
  if (cls == kGateClass && body.size() > 31) return body[31] & 0x0F;
  return -1;
}

std::string Hex2(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

void DescribeNavaid(MapElement& e, std::span<const uint8_t> window) {
  if (e.view.altered) {
    e.radio = "radio " + FrequencyDisplay(window[31], window[32]);
  } else if (e.length == static_cast<int32_t>(kIlsLength) && e.view.type == kIlsType) {
    e.ils = true;
    double course = ReadSignedWord(window, kCourseOffset) / 3.0;
    e.course = std::fmod(std::fmod(course, 360.0) + 360.0, 360.0);
    e.radio = "ILS " + FrequencyDisplay(window[10], window[11]);
  } else if (e.length == 20 && e.view.type == 29) {
    e.radio = "VOR " + FrequencyDisplay(window[10], window[11]);
  } else if (e.length == 20 && e.view.type == 5) {
    e.radio = "NDB (" + std::to_string(window[11] % 10) + Hex2(window[10]) + ")";
  }
}

// Walks the nine chains as the report does; returns the report's message for a file it refuses.
std::string ReadScenery(File& file, Scenery& scenery) {
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(file, header)) return DamageMessage(damage);
  scenery.centreEast = DecodeCoordinate(header.eastBytes());
  scenery.centreNorth = DecodeCoordinate(header.northBytes());

  class Collect : public ChainVisitor {
   public:
    Collect(File& f, Scenery& s) : file_(f), scenery_(s) {}
    FileError Element(const WalkedRecord& record) override {
      MapElement e;
      e.cls = record.cls;
      e.number = record.number;
      scenery_.counts[static_cast<size_t>(record.cls)] = record.number;
      e.view = DescribeElement(record.cls, record.window);
      e.length = record.length;
      e.colour = e.view.color;
      if (e.view.altered) {
        std::array<uint8_t, 64> body{};
        std::span<uint8_t> inRecord(body.data(),
                                    std::min(body.size(), static_cast<size_t>(record.length)));
        if (FileError err = ReadZeroFilled(file_, record.position, inRecord);
            err != FileError::kNone) {
          return err;
        }
        e.colour = AlteredColour(record.cls, inRecord);
      }
      if (record.cls == kNavaidClass) DescribeNavaid(e, record.window);
      scenery_.elements.push_back(std::move(e));
      return FileError::kNone;
    }

   private:
    File& file_;
    Scenery& scenery_;
  } collect(file, scenery);
  if (SceneryDamage damage = WalkChains(file, header, collect)) return DamageMessage(damage);
  return {};
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // "-0.0" and the like read as 0.
  std::string s = text;
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string Px(double value) { return Fixed(value, 1); }

// Text for XML: markup characters escaped, control characters and bytes that do not form UTF-8
// replaced, so that any file name gives a well-formed document.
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
    if (c < 0x20 || c == 0x7F) {
      out += '?';
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    size_t extra = c >= 0xC2 && c <= 0xDF   ? 1
                   : c >= 0xE0 && c <= 0xEF ? 2
                   : c >= 0xF0 && c <= 0xF4 ? 3
                                            : 0;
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
      valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (!valid) {
      out += '?';
      continue;
    }
    out.append(text.substr(i, extra + 1));
    i += extra;
  }
  return out;
}

// Blanks of the system's labels collapse in a drawing.
std::string Label(int cls) {
  std::string label(kClassLayouts[static_cast<size_t>(cls)].label);
  std::string out;
  for (char c : label) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// The marker outline of each class, centred on the element's position.
std::string Shape(int cls, std::string_view fill, std::string_view stroke, double width) {
  std::string paint = " fill=\"" + std::string(fill) + "\" stroke=\"" + std::string(stroke) +
                      "\" stroke-width=\"" + Fixed(width, 1) + "\"";
  switch (cls) {
    case kNavaidClass:
      return "<circle r=\"6\"" + paint + "/>";
    case kPolygonClass:
      return "<rect x=\"-6\" y=\"-6\" width=\"12\" height=\"12\"" + paint + "/>";
    case kRiverClass:
      return "<polygon points=\"0,-8 8,0 0,8 -8,0\"" + paint + "/>";
    case kRoadClass:
      return "<polygon points=\"-7,-5 7,-5 0,7\"" + paint + "/>";
    case kLineClass:
      return "<polygon points=\"-2,-7 2,-7 2,-2 7,-2 7,2 2,2 2,7 -2,7 -2,2 -7,2 -7,-2 -2,-2\"" +
             paint + "/>";
    case kRunwayClass:
      return "<rect x=\"-10\" y=\"-3\" width=\"20\" height=\"6\"" + paint + "/>";
    case kMountainClass:
      return "<polygon points=\"-8,6 8,6 0,-8\"" + paint + "/>";
    case kGateClass:
      return "<polygon points=\"-7,0 -3.5,-6 3.5,-6 7,0 3.5,6 -3.5,6\"" + paint + "/>";
    default:
      return "<polygon points=\"-6,7 6,7 6,-1 0,-7 -6,-1\"" + paint + "/>";
  }
}

std::string Fill(int colour) {
  return colour >= 0 && colour < kColourRows
             ? std::string(kPalette[static_cast<size_t>(colour)].rgb)
             : "none";
}

std::string CourseArrow(double course, std::string_view cls = "ils-course") {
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

// Multiples of 1, 2 or 5 times a power of ten, about six to a side.
double TickStep(double span) {
  double rough = span / 6;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

int TickDecimals(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// A square panel showing the square of the scenery whose west and north edges are given, with
// the same scale east and north.
struct Panel {
  std::string name;
  double left = 0;
  double west = 0;
  double north = 0;
  double span = 1;
  double X(double east) const { return left + (east - west) / span * kPanelSize; }
  double Y(double n) const { return kPanelTop + (north - n) / span * kPanelSize; }
  bool Shows(double east, double n) const {
    return east >= west && east <= west + span && n <= north && n >= north - span;
  }
};

// Every element and the centre, with a margin.
Panel Overview(const Scenery& s) {
  double minE = s.centreEast, maxE = s.centreEast, minN = s.centreNorth, maxN = s.centreNorth;
  for (const MapElement& e : s.elements) {
    minE = std::min(minE, e.view.east);
    maxE = std::max(maxE, e.view.east);
    minN = std::min(minN, e.view.north);
    maxN = std::max(maxN, e.view.north);
  }
  Panel p;
  p.name = "overview";
  p.left = kOverviewLeft;
  p.span = std::max({maxE - minE, maxN - minN, 1.0}) * 1.12;
  p.west = (minE + maxE) / 2 - p.span / 2;
  p.north = (minN + maxN) / 2 + p.span / 2;
  return p;
}

// The square around the centre that holds the nearer 60% of the elements, so that a crowded
// airfield is readable beside far mountains and beacons; between 1/64 and 1/3 of the overview.
Panel Detail(const Scenery& s, const Panel& overview) {
  std::vector<double> distances;
  for (const MapElement& e : s.elements) {
    distances.push_back(
        std::max(std::abs(e.view.east - s.centreEast), std::abs(e.view.north - s.centreNorth)));
  }
  double reach = 0;
  if (!distances.empty()) {
    const size_t k = (distances.size() * 6 + 9) / 10 - 1;
    std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(k),
                     distances.end());
    reach = distances[k];
  }
  Panel p;
  p.name = "detail";
  p.left = kDetailLeft;
  p.span = std::clamp(reach * 2 * 1.25, overview.span / 64, overview.span / 3);
  p.west = s.centreEast - p.span / 2;
  p.north = s.centreNorth + p.span / 2;
  return p;
}

void Axes(std::string& svg, const Panel& p, std::string_view heading) {
  const double right = p.left + kPanelSize, bottom = kPanelTop + kPanelSize;
  svg += "<g class=\"axes\" data-panel=\"" + p.name + "\">\n";
  svg += "<text x=\"" + Px(p.left) + "\" y=\"" + Px(kPanelTop - 10) +
         "\" font-size=\"14\" font-weight=\"bold\">" + XmlText(heading) + "</text>\n";
  svg += "<rect x=\"" + Px(p.left) + "\" y=\"" + Px(kPanelTop) + "\" width=\"" + Px(kPanelSize) +
         "\" height=\"" + Px(kPanelSize) + "\" fill=\"#f6f5ee\" stroke=\"#7a7a7a\"/>\n";
  const double step = TickStep(p.span);
  const int decimals = TickDecimals(step);
  for (double k = std::ceil(p.west / step); k * step <= p.west + p.span; k += 1) {
    const double x = p.X(k * step);
    svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(kPanelTop) + "\" x2=\"" + Px(x) + "\" y2=\"" +
           Px(bottom + 5) + "\" stroke=\"#dddad0\"/>\n";
    svg += "<text x=\"" + Px(x) + "\" y=\"" + Px(bottom + 19) + "\" text-anchor=\"middle\">" +
           Fixed(k * step, decimals) + "</text>\n";
  }
  for (double k = std::ceil((p.north - p.span) / step); k * step <= p.north; k += 1) {
    const double y = p.Y(k * step);
    svg += "<line x1=\"" + Px(p.left - 5) + "\" y1=\"" + Px(y) + "\" x2=\"" + Px(right) +
           "\" y2=\"" + Px(y) + "\" stroke=\"#dddad0\"/>\n";
    svg += "<text x=\"" + Px(p.left - 8) + "\" y=\"" + Px(y + 4) + "\" text-anchor=\"end\">" +
           Fixed(k * step, decimals) + "</text>\n";
  }
  svg += "<text x=\"" + Px(p.left + kPanelSize / 2) + "\" y=\"" + Px(bottom + 42) +
         "\" text-anchor=\"middle\" font-size=\"13\">east (scenery units)</text>\n";
  svg += "<text transform=\"translate(" + Px(p.left - 66) + " " + Px(kPanelTop + kPanelSize / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">north (scenery units)</text>\n";
  svg += "</g>\n";
}

std::string Title(const MapElement& e) {
  std::string t = Label(e.cls) + " #" + std::to_string(e.number) + " ";
  if (!e.radio.empty()) t += " " + e.radio;
  if (e.ils) t += " course " + Fixed(e.course, 2);
  t += " " + std::string(e.view.altered ? "**" : "") + "R:" + IntegerForm(e.view.range);
  t += "N:" + PictureField(e.view.north) + " E:" + PictureField(e.view.east);
  if (e.colour >= 0) {
    t += " Color:" + IntegerForm(e.colour) +
         std::string(kPalette[static_cast<size_t>(e.colour)].name);
  }
  if (e.view.altered) t += " (altered)";
  return t;
}

std::string CentreGroup(const Scenery& s, const Panel& p, std::string_view cls) {
  return "<g class=\"" + std::string(cls) + "\" data-east=\"" + Fixed(s.centreEast, 4) +
         "\" data-north=\"" + Fixed(s.centreNorth, 4) + "\" transform=\"translate(" +
         Px(p.X(s.centreEast)) + " " + Px(p.Y(s.centreNorth)) + ")\">" + CentreMark() + "</g>\n";
}

// One marker per element; markerClass tells the overview's markers from the detail's copies.
void Markers(std::string& svg, const Scenery& s, const Panel& p, std::string_view markerClass) {
  svg += "<clipPath id=\"clip-" + p.name + "\"><rect x=\"" + Px(p.left) + "\" y=\"" +
         Px(kPanelTop) + "\" width=\"" + Px(kPanelSize) + "\" height=\"" + Px(kPanelSize) +
         "\"/></clipPath>\n";
  svg += "<g class=\"elements\" data-panel=\"" + p.name + "\" clip-path=\"url(#clip-" + p.name +
         ")\">\n";
  // Under the markers, so that elements at the centre stay visible.
  svg += CentreGroup(s, p, markerClass == "marker" ? "centre" : "detail-centre");
  for (int cls : kDrawingOrder) {
    for (const MapElement& e : s.elements) {
      if (e.cls != cls) continue;
      if (markerClass != "marker" && !p.Shows(e.view.east, e.view.north)) continue;
      svg += "<g class=\"" + std::string(markerClass) + "\" data-class=\"" + std::to_string(e.cls) +
             "\" data-element=\"" + std::to_string(e.number) + "\" data-east=\"" +
             Fixed(e.view.east, 4) + "\" data-north=\"" + Fixed(e.view.north, 4) + "\"" +
             (e.view.altered ? " data-altered=\"1\"" : "") + " transform=\"translate(" +
             Px(p.X(e.view.east)) + " " + Px(p.Y(e.view.north)) + ")\">";
      svg += "<title>" + XmlText(Title(e)) + "</title>";
      if (e.ils) svg += CourseArrow(e.course);
      svg += e.view.altered ? Shape(e.cls, Fill(e.colour), kAlteredStroke, 2.5)
                            : Shape(e.cls, Fill(e.colour), kStroke, 1);
      svg += "</g>\n";
    }
  }
  svg += "</g>\n";
}

void Legend(std::string& svg, const Scenery& s) {
  auto text = [&svg](double tx, double ty, std::string_view t, std::string_view extra = "") {
    svg += "<text x=\"" + Px(tx) + "\" y=\"" + Px(ty) + "\"" + std::string(extra) + ">" +
           XmlText(t) + "</text>\n";
  };
  auto icon = [&svg](double ix, double iy, std::string_view body) {
    svg += "<g class=\"legend-icon\" transform=\"translate(" + Px(ix) + " " + Px(iy) + ")\">" +
           std::string(body) + "</g>\n";
  };
  constexpr std::string_view kHeading = " font-weight=\"bold\" font-size=\"14\"";
  svg += "<g class=\"legend\">\n";

  // Classes with their counts.
  double x = kOverviewLeft;
  double y = kLegendTop;
  const double countRight = x + 260;
  text(x, y, "Element classes", kHeading);
  y += 24;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const int count = s.counts[static_cast<size_t>(cls)];
    const bool coloured = kClassLayouts[static_cast<size_t>(cls)].colourOffset >= 0;
    icon(x + 10, y - 4, Shape(cls, coloured ? "#c4c4c4" : "none", kStroke, 1));
    svg += "<g class=\"legend-class\" data-class=\"" + std::to_string(cls) + "\" data-count=\"" +
           std::to_string(count) + "\">";
    svg += "<text x=\"" + Px(x + 30) + "\" y=\"" + Px(y) + "\">" + XmlText(Label(cls)) +
           "</text><text x=\"" + Px(countRight) + "\" y=\"" + Px(y) + "\" text-anchor=\"end\">" +
           std::to_string(count) + "</text></g>\n";
    y += kLegendRow;
  }
  svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(y - 13) + "\" x2=\"" + Px(countRight) +
         "\" y2=\"" + Px(y - 13) + "\" stroke=\"#7a7a7a\"/>\n";
  text(x + 30, y + 2, "Total");
  text(countRight, y + 2, std::to_string(s.elements.size()), " text-anchor=\"end\"");

  // Symbols.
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
  icon(x + 10, y - 4, Shape(kPolygonClass, "#c4c4c4", kStroke, 1));
  text(x + 34, y, "filled with its colour number's colour");
  y += 26;
  icon(x + 10, y - 4, Shape(kRunwayClass, "none", kStroke, 1));
  text(x + 34, y, "hollow: the class has no colour byte");
  y += 26;
  svg += "<rect x=\"" + Px(x) + "\" y=\"" + Px(y - 11) +
         "\" width=\"20\" height=\"14\" fill=\"none\" stroke=\"#404040\" "
         "stroke-dasharray=\"4,3\"/>\n";
  text(x + 34, y, "area of the detail panel");

  // The colours the elements use.
  std::array<bool, kColourRows> used{};
  for (const MapElement& e : s.elements) {
    if (e.colour >= 0) used[static_cast<size_t>(e.colour)] = true;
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
}

std::string DrawMap(const Scenery& s, std::string_view title) {
  const Panel overview = Overview(s);
  const Panel detail = Detail(s, overview);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Px(kWidth) + "\" height=\"" + Px(kHeight) + "\" viewBox=\"0 0 " + Px(kWidth) + " " +
      Px(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#202020\">\n";
  svg += "<title>" + XmlText(title) + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Px(kWidth) + "\" height=\"" + Px(kHeight) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Px(kOverviewLeft) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" +
         XmlText(title) + "</text>\n";
  svg += "<text x=\"" + Px(kOverviewLeft + kPanelSize) + "\" y=\"28\" text-anchor=\"end\">" +
         XmlText(std::to_string(s.elements.size()) + " elements, centre N:" +
                 PictureField(s.centreNorth) + " E:" + PictureField(s.centreEast)) +
         "</text>\n";
  Axes(svg, overview, "Whole scenery");
  Axes(svg, detail,
       "Around the centre (" + Fixed(overview.span / detail.span, 1) + " times larger)");
  Markers(svg, s, overview, "marker");
  svg += "<rect class=\"detail-frame\" x=\"" + Px(overview.X(detail.west)) + "\" y=\"" +
         Px(overview.Y(detail.north)) + "\" width=\"" +
         Px(detail.span / overview.span * kPanelSize) + "\" height=\"" +
         Px(detail.span / overview.span * kPanelSize) +
         "\" fill=\"none\" stroke=\"#404040\" stroke-dasharray=\"4,3\"/>\n";
  Markers(svg, s, detail, "detail-marker");
  Legend(svg, s);
  svg += "</svg>\n";
  return svg;
}

}  // namespace

SceneryMap MakeSceneryMap(File& scenery, std::string_view title) {
  Scenery s;
  SceneryMap map;
  map.message = ReadScenery(scenery, s);
  if (!map.ok()) return map;
  map.svg = DrawMap(s, title);
  map.elements = static_cast<int>(s.elements.size());
  return map;
}

SceneryMap MakeSceneryMap(std::span<const uint8_t> scenery, std::string_view title) {
  SpanFile file(scenery);
  return MakeSceneryMap(file, title);
}

std::string DefaultMapName(std::string_view sceneryName) {
  const size_t base = sceneryName.find_last_of("/\\");
  const size_t nameStart = base == std::string_view::npos ? 0 : base + 1;
  size_t dot = sceneryName.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) dot = sceneryName.size();
  return std::string(sceneryName.substr(0, dot)) + ".svg";
}

int RunMapCommand(std::span<const std::string_view> args, FileSystem& files, std::string& out,
                  std::string& errors) {
  if (args.size() == 1 && args[0] == "--help") {
    out += kUsage;
    out += "Draws the elements of a scenery file at their east and north positions.\n";
    out += "OUTPUT.svg defaults to the scenery name with the extension .svg.\n";
    return 0;
  }
  if (args.empty() || args.size() > 2 || args[0].empty() || (args.size() == 2 && args[1].empty())) {
    errors += kUsage;
    return 2;
  }
  const std::string sceneryName(args[0]);
  const std::string mapName = args.size() == 2 ? std::string(args[1]) : DefaultMapName(sceneryName);
  auto fail = [&errors](std::string_view message) {
    errors += message;
    errors += '\n';
    return 1;
  };
  if (files.SameFile(mapName, sceneryName)) return fail(kSameFile);

  std::unique_ptr<File> source;
  if (FileError e = files.Open(sceneryName, OpenMode::kRead, &source); e != FileError::kNone) {
    return fail(e == FileError::kFileNotFound ? std::string(kBadSource) : FileMessage(e));
  }
  SceneryMap map = MakeSceneryMap(*source, sceneryName);
  (void)source->Close();
  source.reset();
  if (!map.ok()) return fail(map.message);

  std::unique_ptr<File> target;
  if (FileError e = files.Open(mapName, OpenMode::kReplace, &target); e != FileError::kNone) {
    return fail(FileMessage(e));
  }
  const auto* data = reinterpret_cast<const uint8_t*>(map.svg.data());
  FileError error = target->WriteAt(0, std::span(data, map.svg.size()));
  FileError closed = target->Close();
  target.reset();
  if (error == FileError::kNone) error = closed;
  if (error != FileError::kNone) {
    // A map that was not written whole is not left looking complete.
    (void)files.Remove(mapName);
    return fail(FileMessage(error));
  }
  out += " Created map: " + mapName + " (" + std::to_string(map.elements) + " elements)\n";
  return 0;
}

}  // namespace vek
