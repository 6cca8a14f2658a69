#include "tools/map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "base/fatal.h"
#include "base/items.h"
#include "base/program.h"
#include "base/span_file.h"
#include "base/text.h"
#include "scenery/blocks.h"
#include "scenery/colours.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"
#include "scenery/records.h"
#include "scenery/walk.h"
#include "tools/command_output.h"

namespace vek {

namespace {

constexpr std::string_view kSameFile = "Output file cannot be the same as input, please correct.";
constexpr std::string_view kHint = "Try 'vek-map --help'.\n";
constexpr std::string_view kVersion = "vek-map (" VEK_VERSION_TEXT ")\n";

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
// The marks of a comparison, in colours no colour number draws.
constexpr std::string_view kChangedStroke = "#7a1fd0";
constexpr std::string_view kAddedStroke = "#00a050";
constexpr std::string_view kRemovedStroke = "#e00000";
constexpr double kHaloScale = 1.8;

// Classes drawn first lie underneath: large features first, navaids on top.
constexpr std::array<int, kClassCount> kDrawingOrder = {
    kMountainClass, kRunwayClass, kPolygonClass,  kRiverClass, kRoadClass,
    kLineClass,     kGateClass,   kBuildingClass, kNavaidClass};

struct MapElement {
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
  std::vector<MapElement> elements;
  std::array<int, kClassCount + 1> counts{};
};

std::string FileMessage(FileError error) { return FailureText(FailureFor(error)); }

void DescribeNavaid(MapElement& e, std::span<const uint8_t> window) {
  const NavaidKind kind = KindOfNavaid(window, static_cast<size_t>(e.length));
  if (kind == NavaidKind::kOther) return;
  const size_t at = FrequencyOffset(kind);
  e.radio = std::string(KindName(kind)) + " " +
            (kind == NavaidKind::kNdb ? "(" + NdbFrequency(window[at], window[at + 1]) + ")"
                                      : FrequencyDisplay(window[at], window[at + 1]));
  if (kind == NavaidKind::kIls) {
    e.ils = true;
    e.course = std::fmod(std::fmod(IlsCourse(window), 360.0) + 360.0, 360.0);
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
    explicit Collect(Scenery& s) : scenery_(s) {}
    FileError Element(const WalkedRecord& record) override {
      MapElement e;
      e.cls = record.cls;
      e.number = record.number;
      scenery_.counts[static_cast<size_t>(record.cls)] = record.number;
      e.view = DescribeElement(record.cls, record.window);
      e.length = record.length;
      e.position = record.position;
      e.colour = e.view.color;
      if (record.cls == kNavaidClass) DescribeNavaid(e, record.window);
      scenery_.elements.push_back(std::move(e));
      return FileError::kNone;
    }

   private:
    Scenery& scenery_;
  } collect(scenery);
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

// The colours of an element this system recoloured: the day, dusk and night colours of its
// colour block, or the colour of a polygon copy that "patch" added to the gates.
void ReadAlteredColours(MapElement& e) {
  if (!e.view.altered) return;
  e.colour = -1;
  if (const std::optional<TimeOfDayColours> block = ReadColourBlock(e.cls, e.bytes)) {
    e.colour = ColourNumber(block->day);
    e.dusk = ColourNumber(block->dusk);
    e.night = ColourNumber(block->night);
  } else if (e.cls == kGateClass) {
    if (const std::optional<uint8_t> colour = PatchCopyColour(e.bytes)) {
      e.colour = ColourNumber(*colour);
    }
  }
}

// The bytes of every element the walk found, for pairing by content: the records of a chain lie
// back to back from its offset.
std::string ReadRecords(File& file, Scenery& scenery) {
  for (MapElement& e : scenery.elements) {
    e.bytes.resize(static_cast<size_t>(e.length));
    if (FileError err = ReadZeroFilled(file, e.position, e.bytes); err != FileError::kNone) {
      return FileMessage(err);
    }
    ReadAlteredColours(e);
  }
  return {};
}

std::string ReadWholeScenery(File& file, Scenery& scenery) {
  std::string message = ReadScenery(file, scenery);
  return message.empty() ? ReadRecords(file, scenery) : message;
}

enum class Change { kNone, kUnchanged, kChanged, kAdded, kRemoved };  // kNone: no comparison

constexpr std::array<std::string_view, 5> kChangeNames = {"", "unchanged", "changed", "added",
                                                          "removed"};

std::string_view ChangeName(Change c) { return kChangeNames[static_cast<size_t>(c)]; }

// One element as drawn: the created file's, or the source's when it was removed.
struct Placed {
  const MapElement* element = nullptr;
  const MapElement* before = nullptr;  // the partner in the source
  Change change = Change::kNone;
  std::string differences;  // what changed, for the tooltip
};

std::string ColourName(int colour) { return colour < 0 ? "none" : std::to_string(colour); }

std::string Differences(const MapElement& a, const MapElement& b) {
  std::vector<std::string> d;
  auto differ = [&d](std::string_view what, const std::string& x, const std::string& y) {
    if (x != y) d.push_back(std::string(what) + x + " \u2192 " + y);
  };
  differ("range ", std::to_string(a.view.range), std::to_string(b.view.range));
  differ("day colour ", ColourName(a.colour), ColourName(b.colour));
  if (a.dusk >= 0 || b.dusk >= 0) {
    // Without a time-of-day block an element has its one colour at every time of day.
    differ("dusk colour ", ColourName(a.dusk >= 0 ? a.dusk : a.colour),
           ColourName(b.dusk >= 0 ? b.dusk : b.colour));
    differ("night colour ", ColourName(a.night >= 0 ? a.night : a.colour),
           ColourName(b.night >= 0 ? b.night : b.colour));
  }
  differ("north ", PictureField(a.view.north), PictureField(b.view.north));
  differ("east ", PictureField(a.view.east), PictureField(b.view.east));
  differ("", a.radio.empty() ? "no radio" : a.radio, b.radio.empty() ? "no radio" : b.radio);
  if (a.ils && b.ils) differ("course ", Fixed(a.course, 2), Fixed(b.course, 2));
  differ("type ", std::to_string(a.view.type), std::to_string(b.view.type));
  if (a.view.altered != b.view.altered) {
    d.push_back(b.view.altered ? "marked altered" : "altered marker gone");
  }
  differ("length ", std::to_string(a.length), std::to_string(b.length));
  if (d.empty()) d.push_back("other bytes");
  std::string text;
  for (const std::string& item : d) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Pairs the elements of each class: a deletion renumbers the elements after it, so equal
// bodies pair first, then elements that kept their position, then the rest in order. The created
// file's elements come in order, each class followed by the source's elements left over.
std::vector<Placed> Compare(const Scenery& source, const Scenery& created) {
  std::vector<Placed> placed;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    std::vector<const MapElement*> a, b;
    for (const MapElement& e : source.elements) {
      if (e.cls == cls) a.push_back(&e);
    }
    for (const MapElement& e : created.elements) {
      if (e.cls == cls) b.push_back(&e);
    }
    std::vector<int> partner(b.size(), -1);
    std::vector<bool> taken(a.size(), false);
    // Each pass gives every unpaired element of the created file the first unpaired one of the
    // source with the same key; the keys are looked up, so a class of thousands stays quick.
    auto pairBy = [&](auto key) {
      std::map<decltype(key(*a[0])), std::deque<size_t>> waiting;
      for (size_t i = 0; i < a.size(); ++i) {
        if (!taken[i]) waiting[key(*a[i])].push_back(i);
      }
      for (size_t j = 0; j < b.size(); ++j) {
        if (partner[j] >= 0) continue;
        auto it = waiting.find(key(*b[j]));
        if (it == waiting.end() || it->second.empty()) continue;
        partner[j] = static_cast<int>(it->second.front());
        taken[it->second.front()] = true;
        it->second.pop_front();
      }
    };
    if (!a.empty()) {
      // A text key: GCC 12 at -O3 misreads the byte comparison of vector keys as an overread.
      pairBy([](const MapElement& e) { return std::string(e.bytes.begin(), e.bytes.end()); });
      pairBy([](const MapElement& e) { return std::make_pair(e.view.east, e.view.north); });
      pairBy([](const MapElement&) { return 0; });
    }
    for (size_t j = 0; j < b.size(); ++j) {
      Placed p;
      p.element = b[j];
      if (partner[j] < 0) {
        p.change = Change::kAdded;
      } else {
        p.before = a[static_cast<size_t>(partner[j])];
        p.change = p.before->bytes == b[j]->bytes ? Change::kUnchanged : Change::kChanged;
        if (p.change == Change::kChanged) p.differences = Differences(*p.before, *b[j]);
      }
      placed.push_back(std::move(p));
    }
    for (size_t i = 0; i < a.size(); ++i) {
      if (!taken[i]) placed.push_back({a[i], a[i], Change::kRemoved, {}});
    }
  }
  return placed;
}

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
std::string Shape(int cls, std::string_view fill, std::string_view stroke, double width,
                  std::string_view extra = "") {
  std::string paint = " fill=\"" + std::string(fill) + "\" stroke=\"" + std::string(stroke) +
                      "\" stroke-width=\"" + Fixed(width, 1) + "\"" + std::string(extra);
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

// Every element of the picture (both sceneries of a comparison) and the centre, with a margin.
Panel Overview(const Picture& pic) {
  double minE = pic.centreEast, maxE = pic.centreEast, minN = pic.centreNorth,
         maxN = pic.centreNorth;
  auto take = [&](const MapElement& e) {
    minE = std::min(minE, e.view.east);
    maxE = std::max(maxE, e.view.east);
    minN = std::min(minN, e.view.north);
    maxN = std::max(maxN, e.view.north);
  };
  for (const Placed& p : pic.placed) {
    take(*p.element);
    if (p.before != nullptr) take(*p.before);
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
Panel Detail(const Picture& pic, const Panel& overview) {
  std::vector<double> distances;
  for (const Placed& p : pic.placed) {
    distances.push_back(std::max(std::abs(p.element->view.east - pic.centreEast),
                                 std::abs(p.element->view.north - pic.centreNorth)));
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

std::string PlacedTitle(const Placed& p) {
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
      return "changed: " + Title(*p.element) + renumbered + "\n    " + p.differences;
    case Change::kAdded:
      return "added: " + Title(*p.element);
    case Change::kRemoved:
      return "removed: " + Title(*p.element);
  }
  return {};
}

std::string CentreGroup(const Picture& pic, const Panel& p, std::string_view cls) {
  return "<g class=\"" + std::string(cls) + "\" data-east=\"" + Fixed(pic.centreEast, 4) +
         "\" data-north=\"" + Fixed(pic.centreNorth, 4) + "\" transform=\"translate(" +
         Px(p.X(pic.centreEast)) + " " + Px(p.Y(pic.centreNorth)) + ")\">" + CentreMark() +
         "</g>\n";
}

// The element's shape in the style of its change: a changed one inside a halo of its old
// colour, an added one inside a green ring, a removed one faded and crossed out.
std::string Paint(const Placed& p) {
  const MapElement& e = *p.element;
  const std::string fill = Fill(e.colour);
  auto halo = [&e](std::string_view haloFill, std::string_view stroke) {
    return "<g class=\"halo\" transform=\"scale(" + Fixed(kHaloScale, 1) + ")\">" +
           Shape(e.cls, haloFill, stroke, 1.3) + "</g>";
  };
  switch (p.change) {
    case Change::kChanged:
      return halo(Fill(p.before->colour), kChangedStroke) + Shape(e.cls, fill, kStroke, 1);
    case Change::kAdded:
      return halo("none", kAddedStroke) + Shape(e.cls, fill, kStroke, 1);
    case Change::kRemoved:
      return Shape(e.cls, fill, kRemovedStroke, 2,
                   " fill-opacity=\"0.35\" stroke-dasharray=\"3,2\"") +
             "<path d=\"M-6,-6 L6,6 M-6,6 L6,-6\" stroke=\"" + std::string(kRemovedStroke) +
             "\" stroke-width=\"2\"/>";
    default:
      return e.view.altered ? Shape(e.cls, fill, kAlteredStroke, 2.5)
                            : Shape(e.cls, fill, kStroke, 1);
  }
}

// Elements at one position, in the drawing order of their classes.
struct Spot {
  double east = 0;
  double north = 0;
  std::vector<const Placed*> members;
};

std::vector<Spot> Spots(const Picture& pic) {
  std::vector<Spot> spots;
  std::map<std::pair<double, double>, size_t> at;
  for (int cls : kDrawingOrder) {
    for (const Placed& p : pic.placed) {
      if (p.element->cls != cls) continue;
      const std::pair<double, double> key(p.element->view.east, p.element->view.north);
      auto [it, fresh] = at.try_emplace(key, spots.size());
      if (fresh) spots.push_back({key.first, key.second, {}});
      spots[it->second].members.push_back(&p);
    }
  }
  // What a comparison is about lies on top: changed elements over added and removed ones, these
  // over unchanged ones.
  constexpr std::array<int, kChangeNames.size()> kRank = {0, 0, 3, 2, 1};
  for (Spot& spot : spots) {
    std::stable_sort(
        spot.members.begin(), spot.members.end(), [&](const Placed* a, const Placed* b) {
          return kRank[static_cast<size_t>(a->change)] < kRank[static_cast<size_t>(b->change)];
        });
  }
  return spots;
}

// One marker per position, whose title lists every element there; inside it one mark per
// element. markerClass tells the overview's marks from the detail's copies.
void Markers(std::string& svg, const Picture& pic, const std::vector<Spot>& spots, const Panel& p,
             std::string_view markerClass) {
  const bool overview = markerClass == "marker";
  svg += "<clipPath id=\"clip-" + p.name + "\"><rect x=\"" + Px(p.left) + "\" y=\"" +
         Px(kPanelTop) + "\" width=\"" + Px(kPanelSize) + "\" height=\"" + Px(kPanelSize) +
         "\"/></clipPath>\n";
  svg += "<g class=\"elements\" data-panel=\"" + p.name + "\" clip-path=\"url(#clip-" + p.name +
         ")\">\n";
  // Under the markers, so that elements at the centre stay visible.
  svg += CentreGroup(pic, p, overview ? "centre" : "detail-centre");
  for (const Spot& spot : spots) {
    if (!overview && !p.Shows(spot.east, spot.north)) continue;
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
      const MapElement& e = *m->element;
      svg += "<g class=\"" + std::string(markerClass) + "\" data-class=\"" + std::to_string(e.cls) +
             "\"";
      if (m->change != Change::kRemoved) {
        svg += " data-element=\"" + std::to_string(e.number) + "\"";
      }
      if (m->change != Change::kNone) {
        if (m->before != nullptr) {
          svg += " data-source-element=\"" + std::to_string(m->before->number) + "\"";
        }
        svg += " data-change=\"" + std::string(ChangeName(m->change)) + "\"";
      }
      svg += " data-east=\"" + Fixed(e.view.east, 4) + "\" data-north=\"" + Fixed(e.view.north, 4) +
             "\"" + (e.view.altered ? " data-altered=\"1\"" : "") + " transform=\"translate(" +
             Px(x) + " " + Px(y) + ")\">";
      if (m->change == Change::kChanged &&
          (m->before->view.east != e.view.east || m->before->view.north != e.view.north)) {
        // From where the element was to where it is.
        svg += "<path class=\"moved\" d=\"M" + Px(p.X(m->before->view.east) - x) + "," +
               Px(p.Y(m->before->view.north) - y) + " L0,0\" fill=\"none\" stroke=\"" +
               std::string(kChangedStroke) + "\" stroke-width=\"1.5\" stroke-dasharray=\"3,2\"/>";
      }
      if (e.ils) svg += CourseArrow(e.course);
      svg += Paint(*m);
      svg += "</g>\n";
    }
    if (spot.members.size() > 1) {
      svg += "<text class=\"stack-count\" x=\"" + Px(x + 9) + "\" y=\"" + Px(y - 8) +
             "\" font-size=\"10\" font-weight=\"bold\" stroke=\"#ffffff\" stroke-width=\"2.5\" "
             "paint-order=\"stroke\">" +
             std::to_string(spot.members.size()) + "</text>\n";
    }
    svg += "</g>\n";
  }
  svg += "</g>\n";
}

void Legend(std::string& svg, const Picture& pic) {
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
    MapElement sample, old;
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
      const Placed p{&sample, &old, change, {}};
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
    for (const MapElement* e : {p.element, p.before}) {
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
}

// The picture scales to the window that shows it: a view box and the window's whole size.
std::string DrawMap(const Picture& pic) {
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
  svg += "<text x=\"" + Px(kOverviewLeft) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" +
         XmlText(pic.title) + "</text>\n";
  svg += "<text x=\"" + Px(kOverviewLeft + kPanelSize) + "\" y=\"28\" text-anchor=\"end\">" +
         XmlText(pic.summary) + "</text>\n";
  Axes(svg, overview, "Whole scenery");
  Axes(svg, detail,
       "Around the centre (" + Fixed(overview.span / detail.span, 1) + " times larger)");
  Markers(svg, pic, spots, overview, "marker");
  svg += "<rect class=\"detail-frame\" x=\"" + Px(overview.X(detail.west)) + "\" y=\"" +
         Px(overview.Y(detail.north)) + "\" width=\"" +
         Px(detail.span / overview.span * kPanelSize) + "\" height=\"" +
         Px(detail.span / overview.span * kPanelSize) +
         "\" fill=\"none\" stroke=\"#404040\" stroke-dasharray=\"4,3\"/>\n";
  Markers(svg, pic, spots, detail, "detail-marker");
  Legend(svg, pic);
  svg += "</svg>\n";
  return svg;
}

std::string CentreText(const Scenery& s) {
  return "centre N:" + PictureField(s.centreNorth) + " E:" + PictureField(s.centreEast);
}

SceneryMap DrawOne(const Scenery& s, std::string_view title) {
  Picture pic;
  pic.title = title;
  pic.summary = std::to_string(s.elements.size()) + " elements, " + CentreText(s);
  pic.centreEast = s.centreEast;
  pic.centreNorth = s.centreNorth;
  for (const MapElement& e : s.elements) pic.placed.push_back({&e, nullptr, Change::kNone, {}});
  pic.counts = s.counts;
  pic.elements = s.elements.size();
  SceneryMap map;
  map.svg = DrawMap(pic);
  map.elements = static_cast<int>(s.elements.size());
  return map;
}

SceneryMap DrawComparison(const Scenery& source, const Scenery& created,
                          std::string_view sourceTitle, std::string_view createdTitle) {
  Picture pic;
  pic.comparison = true;
  pic.title = std::string(sourceTitle) + " \u2192 " + std::string(createdTitle);
  pic.summary = std::to_string(source.elements.size()) + " \u2192 " +
                std::to_string(created.elements.size()) + " elements, " + CentreText(created);
  pic.centreEast = created.centreEast;
  pic.centreNorth = created.centreNorth;
  pic.placed = Compare(source, created);
  for (const Placed& p : pic.placed) ++pic.changes[static_cast<size_t>(p.change)];
  pic.counts = created.counts;
  pic.sourceCounts = source.counts;
  pic.elements = created.elements.size();
  pic.sourceElements = source.elements.size();
  SceneryMap map;
  map.svg = DrawMap(pic);
  map.elements = static_cast<int>(created.elements.size());
  map.changed = pic.changes[static_cast<size_t>(Change::kChanged)];
  map.added = pic.changes[static_cast<size_t>(Change::kAdded)];
  map.removed = pic.changes[static_cast<size_t>(Change::kRemoved)];
  return map;
}

constexpr std::string_view kHelp =
    "Usage: vek-map SCENERY [OUTPUT.svg]\n"
    "       vek-map --compare SOURCE CREATED [OUTPUT.svg]\n"
    "       vek-map --help | --version\n"
    "\n"
    "Draws the elements of a scenery file at their east and north positions as an\n"
    "SVG picture: the whole scenery and the area around its centre, scaled to the\n"
    "window. Elements at one position share one marker; pointing at it lists them.\n"
    "\n"
    "--compare draws a source and its created file on one extent: unchanged\n"
    "elements as in a single map, changed ones inside a halo of their old colour,\n"
    "added ones in a green ring, removed ones crossed out in red where they were.\n"
    "The tooltip of a changed element lists what changed.\n"
    "\n"
    "OUTPUT.svg defaults to the scenery's name with the extension .svg, for\n"
    "--compare to the created file's name with -compare.svg; - writes the picture\n"
    "to standard output. The map is replaced whole; a device is written in place.\n"
    "\n"
    "Options:\n"
    "  --compare      draw a source and its created file\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "  --             end of the options\n"
    "\n"
    "Exit status: 0 the map was written, 1 a scenery or the map failed,\n"
    "2 wrong arguments.\n";

}  // namespace

SceneryMap MakeSceneryMap(File& scenery, std::string_view title) {
  Scenery s;
  SceneryMap map;
  map.message = ReadWholeScenery(scenery, s);
  if (!map.ok()) return map;
  return DrawOne(s, title);
}

SceneryMap MakeSceneryMap(std::span<const uint8_t> scenery, std::string_view title) {
  SpanFile file(scenery);
  return MakeSceneryMap(file, title);
}

SceneryMap MakeComparisonMap(File& source, File& created, std::string_view sourceTitle,
                             std::string_view createdTitle) {
  Scenery a, b;
  SceneryMap map;
  map.message = ReadWholeScenery(source, a);
  map.failed = sourceTitle;
  if (!map.ok()) return map;
  map.message = ReadWholeScenery(created, b);
  map.failed = createdTitle;
  if (!map.ok()) return map;
  return DrawComparison(a, b, sourceTitle, createdTitle);
}

SceneryMap MakeComparisonMap(std::span<const uint8_t> source, std::span<const uint8_t> created,
                             std::string_view sourceTitle, std::string_view createdTitle) {
  SpanFile a(source), b(created);
  return MakeComparisonMap(a, b, sourceTitle, createdTitle);
}

std::string DefaultMapName(std::string_view sceneryName, std::string_view ending) {
  const size_t base = sceneryName.find_last_of("/\\");
  const size_t nameStart = base == std::string_view::npos ? 0 : base + 1;
  size_t dot = sceneryName.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) dot = sceneryName.size();
  return std::string(sceneryName.substr(0, dot)) + std::string(ending);
}

int RunMapCommand(std::span<const std::string_view> args, FileSystem& files, std::string& out,
                  std::string& errors, const std::function<bool()>& interrupted) {
  auto usage = [&errors](const std::string& problem) {
    errors += "vek-map: " + problem + "\n";
    errors += kHint;
    return 2;
  };
  bool compare = false, help = false, version = false, optionsEnded = false;
  std::vector<std::string> names;
  for (std::string_view arg : args) {
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) return usage("a file name is empty");
      names.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--compare") {
      compare = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version" || arg == "-V") {
      version = true;
    } else {
      return usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (help) {
    out += kHelp;
    return 0;
  }
  if (version) {
    out += kVersion;
    return 0;
  }
  const size_t sceneries = compare ? 2 : 1;
  if (names.size() < sceneries) {
    return usage(compare ? "--compare needs a source and a created file" : "no scenery file named");
  }
  if (names.size() > sceneries + 1) return usage("too many file names");

  const std::string mapName =
      names.size() > sceneries
          ? names.back()
          : DefaultMapName(names[sceneries - 1], compare ? "-compare.svg" : ".svg");
  const bool toOutput = mapName == "-";
  auto fail = [&errors](std::string_view name, std::string_view message) {
    errors += "vek-map: " + std::string(name) + ": " + std::string(message) + "\n";
    return 1;
  };
  for (size_t i = 0; i < sceneries && !toOutput; ++i) {
    if (files.SameFile(mapName, names[i])) return fail(mapName, kSameFile);
  }

  std::vector<std::unique_ptr<File>> opened(sceneries);
  for (size_t i = 0; i < sceneries; ++i) {
    if (FileError e = files.Open(names[i], OpenMode::kRead, &opened[i]); e != FileError::kNone) {
      return fail(names[i], FailureCause(FailureFor(e)));
    }
  }
  SceneryMap map = compare ? MakeComparisonMap(*opened[0], *opened[1], names[0], names[1])
                           : MakeSceneryMap(*opened[0], names[0]);
  for (auto& file : opened) (void)file->Close();
  opened.clear();
  if (!map.ok()) return fail(compare ? map.failed : names[0], TrimBlanks(map.message));
  if (interrupted && interrupted()) {
    return fail(toOutput ? "standard output" : mapName, FailureCause(Failure::kInterrupted));
  }

  if (toOutput) {
    out += map.svg;
    return 0;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(map.svg.data());
  if (FileError e = files.ReplaceWhole(mapName, std::span(data, map.svg.size()));
      e != FileError::kNone) {
    return fail(mapName, FailureCause(FailureFor(e)));
  }
  out += " Created map: " + mapName + " (" + std::to_string(map.elements) + " elements";
  if (compare) {
    out += ": " + std::to_string(map.changed) + " changed, " + std::to_string(map.added) +
           " added, " + std::to_string(map.removed) + " removed";
  }
  out += ")\n";
  return 0;
}

int RunVekMap(Platform& platform, std::span<const std::string_view> args) {
  std::string out;
  std::string errors;
  const int status = RunMapCommand(args, platform.files, out, errors,
                                   [&platform] { return platform.console.Interrupted(); });
  return WriteCommandOutput(platform.console, "vek-map", status, out, errors);
}

}  // namespace vek
