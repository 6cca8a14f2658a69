/*
 * Builds small scenery files in memory, turns them into SVG maps, and reads the SVG back as an XML
 * tree to check what was drawn. Elements are found by their class and data- attributes, so the
 * tests depend on those names and on a few exact texts, not on the bytes of the picture. The
 * comparison tests hand a source and a created file to the same machinery and check how elements
 * pair up. The command tests run the whole tool against an in-memory file system and look at
 * status, output and remaining files. The lookup helpers return pointers into the parsed tree, so
 * the root must outlive them.
 */
#include "tools/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"
#include "testkit/xml.h"

namespace vek {
namespace {

using testing::FindAll;
using testing::ParseXml;
using testing::RecordOffset;
using testing::XmlElement;

// Unreadable XML is recorded as a failure without stopping the test, and an empty element comes
// back, so the lookups that follow find nothing instead of reading an empty optional.
XmlElement Parse(const std::string& svg) {
  std::string error;
  std::optional<XmlElement> root = ParseXml(svg, &error);
  EXPECT_TRUE(root.has_value()) << error;
  return root.value_or(XmlElement{});
}

// A missing attribute records a failure and yields NAN, which compares false with every number, so
// later range checks on it fail too. Text that does not begin with a number makes std::stod throw.
double Number(const XmlElement& e, std::string_view attribute) {
  const std::string* v = e.Attribute(attribute);
  EXPECT_NE(v, nullptr) << e.name << " has no " << attribute;
  return v != nullptr ? std::stod(*v) : NAN;
}

// A missing attribute and an empty one look the same here. Tests rely on that, for example where
// an unaltered element is expected to give "" for data-altered.
std::string Text(const XmlElement& e, std::string_view attribute) {
  const std::string* v = e.Attribute(attribute);
  return v != nullptr ? *v : std::string();
}

// NAN until a transform has been read, so an unread point can never pass as a position.
struct Point {
  double x = NAN;
  double y = NAN;
};

// Accepts a translation with its two numbers separated by a space. A comma between them, or
// another kind of transform such as rotate, leaves fewer than two values read, which is recorded
// as a failure, and the values not read stay NAN.
Point Translation(const XmlElement& e) {
  Point p;
  EXPECT_EQ(std::sscanf(Text(e, "transform").c_str(), "translate(%lf %lf)", &p.x, &p.y), 2)
      << Text(e, "transform");
  return p;
}

// The shape that stands for the element (not its title or course arrow).
const XmlElement* ShapeOf(const XmlElement& marker) {
  // Direct children only: the old-colour shape of a recoloured element is nested inside a halo
  // child and must not be taken for the element's own shape. The pointer returned lives as long as
  // the marker.
  for (const XmlElement& c : marker.children) {
    if (c.name == "circle" || c.name == "rect" || c.name == "polygon") return &c;
  }
  ADD_FAILURE() << "marker without a shape";
  return nullptr;
}

// Gives "none" for a hollow shape, but an empty string when there is no shape or no fill
// attribute, so the two cases stay apart.
std::string FillOf(const XmlElement& marker) {
  const XmlElement* shape = ShapeOf(marker);
  return shape != nullptr ? Text(*shape, "fill") : std::string();
}

// Element numbers start again at 1 in each class, so class and number are both needed to name an
// element. Removed elements of a comparison carry an empty data-element and cannot be found this
// way. A miss is recorded as a failure and returns null.
const XmlElement* Marker(const XmlElement& root, int cls, int number) {
  for (const XmlElement* m : FindAll(root, "class", "marker")) {
    if (Text(*m, "data-class") == std::to_string(cls) &&
        Text(*m, "data-element") == std::to_string(number)) {
      return m;
    }
  }
  ADD_FAILURE() << "no marker for element " << number << " of class " << cls;
  return nullptr;
}

// The number counts from 1 within the class, in the order the elements were added to the scenery.
// ILS and VOR share class 1, so the VOR added after two ILS is number 3.
struct Expected {
  int cls;
  int number;
  double east;
  double north;
};

// One element of every class, two ILS and a VOR, around the centre 16400 / 16500.
const Expected kFixtureElements[] = {
    {1, 1, 16399.0, 16500.0}, {1, 2, 16400.0, 16502.0},   {1, 3, 16404.0, 16503.0},
    {2, 1, 16401.5, 16500.5}, {2, 2, 16398.0, 16497.25},  {3, 1, 16396.0, 16506.0},
    {4, 1, 16402.0, 16498.0}, {5, 1, 16400.25, 16499.75}, {6, 1, 16400.0, 16500.0},
    {7, 1, 16380.0, 16520.0}, {8, 1, 16400.5, 16500.5},   {9, 1, 16401.0, 16501.0},
};

// Must stay in step with kFixtureElements: the same twelve elements at the same positions, added
// so that each class numbers them as the table does. Tests also count on its colours (12 twice, 3
// and 1), its two course words and the one altered gate.
std::vector<uint8_t> Fixture() {
  return SceneryBuilder()
      .Centre(16400.0, 16500.0)
      .Ils("110.30", 16399.0, 16500.0, /*course*/ 810)
      .Ils("111.70", 16400.0, 16502.0, /*course*/ -90)
      .Vor("113.90", 16404.0, 16503.0)
      .Polygon(0x5C)
      .At(16401.5, 16500.5)
      .Polygon(3)
      .At(16398.0, 16497.25)
      .River(1)
      .At(16396.0, 16506.0)
      .Road()
      .At(16402.0, 16498.0)
      .Line(0x0C, {{0, 0}, {10, 0}}, {kPlainNext, kLastPoint})
      .At(16400.25, 16499.75)
      .Runway()
      .At(16400.0, 16500.0)
      .Mountain()
      .At(16380.0, 16520.0)
      .Gate(64, 48)
      .At(16400.5, 16500.5)
      .Altered()
      .Building()
      .At(16401.0, 16501.0)
      .Build();
}

// Rather than repeat the map's layout constants, this derives the scale from two markers far apart
// and then predicts the pixel of every other element from it.
TEST(SceneryMapTest, OneMarkerPerElementAtItsPositionOnOneScale) {
  SceneryMap map = MakeSceneryMap(Fixture(), "FIELD.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  EXPECT_EQ(map.elements, 12);
  XmlElement root = Parse(map.svg);
  ASSERT_EQ(root.name, "svg");

  std::vector<const XmlElement*> markers = FindAll(root, "class", "marker");
  ASSERT_EQ(markers.size(), std::size(kFixtureElements));
  // The marker count alone would miss one element drawn twice in place of another. Collecting
  // distinct class and number pairs exposes that, since the set would be smaller than the list.
  std::set<std::pair<int, int>> seen;
  for (const XmlElement* m : markers) {
    seen.emplace(static_cast<int>(Number(*m, "data-class")),
                 static_cast<int>(Number(*m, "data-element")));
  }
  EXPECT_EQ(seen.size(), markers.size()) << "an element drawn twice";

  // The overview panel, and the pixel of each element: one scale east and north, north up.
  const XmlElement* frame = nullptr;
  // Several elements may belong to the overview panel; the last rect found directly inside one of
  // them is taken as the frame.
  for (const XmlElement* axes : FindAll(root, "data-panel", "overview")) {
    for (const XmlElement& c : axes->children) {
      if (c.name == "rect") frame = &c;
    }
  }
  ASSERT_NE(frame, nullptr);
  // Width serves for both directions further down, so the frame is taken to be square.
  const double left = Number(*frame, "x"), top = Number(*frame, "y");
  const double size = Number(*frame, "width");
  const Expected& far = kFixtureElements[9];   // the mountain, north-west of everything
  const Expected& near = kFixtureElements[2];  // the VOR
  const XmlElement* farMarker = Marker(root, far.cls, far.number);
  const XmlElement* nearMarker = Marker(root, near.cls, near.number);
  ASSERT_TRUE(farMarker && nearMarker);
  const Point p0 = Translation(*farMarker), p1 = Translation(*nearMarker);
  // The two elements are 24 units apart (16380 to 16404), a long base that keeps rounding in the
  // pixel positions from spoiling the scale. A positive result also means that east is to the
  // right.
  const double scale = (p1.x - p0.x) / (near.east - far.east);
  EXPECT_GT(scale, 0);
  for (const Expected& e : kFixtureElements) {
    const XmlElement* m = Marker(root, e.cls, e.number);
    if (m == nullptr) continue;
    SCOPED_TRACE("class " + std::to_string(e.cls) + " element " + std::to_string(e.number));
    EXPECT_NEAR(Number(*m, "data-east"), e.east, 1e-4);
    EXPECT_NEAR(Number(*m, "data-north"), e.north, 1e-4);
    const Point p = Translation(*m);
    // An element at 16400 east, for example, must lie 20 units times the scale to the right of the
    // mountain. The tolerance is about a tenth of a pixel.
    EXPECT_NEAR(p.x, p0.x + scale * (e.east - far.east), 0.11);
    // SVG y grows downwards, hence the minus: the mountain at 16520 north has the smallest y, and
    // the VOR at 16503 must be 17 units lower on the picture.
    EXPECT_NEAR(p.y, p0.y - scale * (e.north - far.north), 0.11);
    EXPECT_TRUE(p.x > left && p.x < left + size && p.y > top && p.y < top + size);
  }

  // The centre mark lies where the runway at the centre is.
  std::vector<const XmlElement*> centre = FindAll(root, "class", "centre");
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_NEAR(Number(*centre[0], "data-east"), 16400.0, 1e-9);
  EXPECT_NEAR(Number(*centre[0], "data-north"), 16500.0, 1e-9);
  const Point c = Translation(*centre[0]);
  const Point runway = Translation(*Marker(root, 6, 1));
  // Mark and runway share their coordinates, so they must land on the same pixel position, without
  // the rounding allowance used above.
  EXPECT_NEAR(c.x, runway.x, 1e-9);
  EXPECT_NEAR(c.y, runway.y, 1e-9);
}

// Checks what the markers carry besides position: course arrows, fills and altered outlines,
// together with the legend that sums them up.
TEST(SceneryMapTest, IlsCourseArrowsLegendCountsAndColours) {
  SceneryMap map = MakeSceneryMap(Fixture(), "FIELD.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  XmlElement root = Parse(map.svg);

  // Course word / 3, clockwise from north: 810 is 270 degrees, -90 is -30, that is 330.
  std::map<int, std::string> courses;
  for (const XmlElement* m : FindAll(root, "class", "marker")) {
    for (const XmlElement& c : m->children) {
      if (Text(c, "class") == "ils-course") {
        EXPECT_EQ(Text(*m, "data-class"), "1");
        courses[static_cast<int>(Number(*m, "data-element"))] = Text(c, "data-course");
        // The arrow is turned by exactly the text that data-course reports, so the attribute
        // cannot say one course while the picture shows another.
        EXPECT_EQ(Text(c, "transform"), "rotate(" + Text(c, "data-course") + ")");
      }
    }
  }
  // Comparing the whole map also shows that the VOR has no arrow: it is element 3 of class 1, and
  // an arrow on it would add a third entry.
  EXPECT_EQ(courses, (std::map<int, std::string>{{1, "270.00"}, {2, "330.00"}}));

  // Indexed by class number, so entry 0 is only padding. The rest add up to the fixture's twelve
  // elements.
  const int counts[] = {0, 3, 2, 1, 1, 1, 1, 1, 1, 1};
  std::vector<const XmlElement*> rows = FindAll(root, "class", "legend-class");
  ASSERT_EQ(rows.size(), 9u);
  for (const XmlElement* row : rows) {
    const int cls = static_cast<int>(Number(*row, "data-class"));
    // Stops the test before a class number outside the table could index past its end.
    ASSERT_TRUE(cls >= 1 && cls <= 9);
    EXPECT_EQ(Number(*row, "data-count"), counts[cls]) << "class " << cls;
  }

  // Colour number 12 as polygon colour byte 0x5C and as line colour byte 0x0C; classes without
  // a colour byte are hollow.
  const std::string red = FillOf(*Marker(root, 2, 1));
  // The bytes 0x5C and 0x0C share the low four bits, 12, and must give the same fill; the upper
  // bits of the polygon's byte must not alter it.
  EXPECT_EQ(FillOf(*Marker(root, 5, 1)), red);
  EXPECT_NE(FillOf(*Marker(root, 2, 2)), red);
  EXPECT_NE(FillOf(*Marker(root, 3, 1)), red);
  EXPECT_NE(FillOf(*Marker(root, 2, 2)), FillOf(*Marker(root, 3, 1)));
  // Classes 2, 3, 5 and 8 are left out because their elements do have a fill.
  for (int cls : {1, 4, 6, 7, 9}) EXPECT_EQ(FillOf(*Marker(root, cls, 1)), "none") << cls;
  EXPECT_EQ(red.size(), 7u);
  EXPECT_EQ(red[0], '#');
  // Colours 12, 3 and 1, and 0 of the altered gate (a polygon copy), each with a swatch.
  std::vector<const XmlElement*> swatches = FindAll(root, "class", "legend-colour");
  std::set<std::string> swatchFills;
  for (const XmlElement* s : swatches) swatchFills.insert(Text(*s, "fill"));
  // Four swatches with four different fills mean that no colour is listed twice, although colour
  // 12 is used by both a polygon and a line.
  EXPECT_EQ(swatches.size(), 4u);
  EXPECT_EQ(swatchFills.size(), 4u);
  EXPECT_TRUE(swatchFills.count(red));

  // Only the altered gate is outlined as altered.
  for (const XmlElement* m : FindAll(root, "class", "marker")) {
    const bool gate = Text(*m, "data-class") == "8";
    // Comparing two truth values tests both directions at once: the gate must be marked altered,
    // and everything else must not be.
    EXPECT_EQ(Text(*m, "data-altered") == "1", gate);
    // The gate's stroke is compared with itself and so matches; each other marker must have a
    // different stroke for the equality to hold.
    EXPECT_EQ(Text(*ShapeOf(*m), "stroke") == Text(*ShapeOf(*Marker(root, 8, 1)), "stroke"), gate);
  }
}

// Elements that a run recoloured carry their new day colour in the colour block, and the
// copies "patch" adds to the gates carry the polygon's new colour.
TEST(SceneryMapTest, AlteredElementsShowTheirNewDayColour) {
  // The two rivers are reference samples. The run recolours polygons and lines but no rivers, so
  // rivers of colour 12 and 9 supply the expected fills and the test needs no colour table of its
  // own.
  MemoryFileSystem fs;
  fs.AddFile("A.SCN", SceneryBuilder()
                          .Centre(16400.0, 16500.0)
                          .Polygon(3, 128, 60)
                          .At(16401.0, 16500.0)
                          .Polygon(5, 128, 60)
                          .At(16402.0, 16500.0)
                          .River(12)
                          .At(16403.0, 16500.0)
                          .River(9)
                          .At(16404.0, 16500.0)
                          .Line(7, {{0, 0}, {10, 0}}, {kPlainNext, kLastPoint})
                          .At(16405.0, 16500.0)
                          .Build());
  // The run gives the polygon of colour 3 and the line of colour 7 the new day colour 12, followed
  // by 4 for dusk and 8 for night. The patch from 5 to 9 then makes a gate copy of the second
  // polygon with day colour 9.
  testing::RunResult run = testing::RunCommandFile(
      fs, testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "find", "color",
                                "3",     "color", "12",     "4",     "8",      "poly", "find",
                                "color", "7",     "line",   "patch", "5",      "9",    "save"}));
  ASSERT_EQ(run.status, 0) << run.console;

  SceneryMap map = MakeSceneryMap(fs.FileBytes("B.SCN"), "B.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  XmlElement root = Parse(map.svg);
  const std::string red = FillOf(*Marker(root, 3, 1));
  const std::string yellow = FillOf(*Marker(root, 3, 2));
  EXPECT_NE(red, yellow);
  const XmlElement* polygon = Marker(root, 2, 1);
  const XmlElement* line = Marker(root, 5, 1);
  const XmlElement* copy = Marker(root, 8, 1);
  // Each of the three is dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(polygon && line && copy);
  for (const XmlElement* altered : {polygon, line, copy}) {
    EXPECT_EQ(Text(*altered, "data-altered"), "1");
  }
  EXPECT_EQ(FillOf(*polygon), red);
  EXPECT_EQ(FillOf(*line), red);
  EXPECT_EQ(FillOf(*copy), yellow);
  // The copy stands where the second polygon stands, at 16402, which shows which polygon it was
  // made from.
  EXPECT_NEAR(Number(*copy, "data-east"), 16402.0, 1e-9);
  // Patching leaves the original polygon unaltered; the change is carried by the copy in class 8.
  EXPECT_EQ(Text(*Marker(root, 2, 2), "data-altered"), "");
}

TEST(SceneryMapTest, DamagedFilesGetTheReportsMessages) {
  const std::string bad = " Bad source file request...";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  // In the corrupt-file messages the first number is the record's first byte and the second its
  // offset plus one. So 0x41 at offset 51 gives 65 / 52, 0x3E gives 62, and a chain offset of
  // 60000 gives 60001. Lengths are two bytes, low byte first and signed, so FF FF is -1. The
  // record in chain 3 claims 16 bytes where only three were written.
  const Case cases[] = {
      {"empty", {}, bad},
      {"49 bytes", SceneryBuilder().Truncate(49).Build(), bad},
      {"header too short for its fields", SceneryBuilder().ChainOffset(1, 20).Build(), bad},
      {"over 65535 bytes", SceneryBuilder().Trailing(std::vector<uint8_t>(65536, 0)).Build(), bad},
      // Header 50 bytes, chain 1 ends at 50, chain 2 begins at offset 51, position 52.
      {"record start A", SceneryBuilder().Raw(2, {0x41, 5, 0, 0, 0}).Build(),
       "Corrupt file; cannot proceed [hcode: 65 / 52 "},
      {"length 2", SceneryBuilder().Raw(2, {0x3E, 2, 0}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 52 "},
      {"negative length", SceneryBuilder().Raw(2, {0x3E, 0xFF, 0xFF}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 52 "},
      {"record past the end", SceneryBuilder().Raw(3, {0x3E, 0x10, 0x00}).Build(),
       "Corrupt file; cannot proceed [hcode: 62 / 53 "},
      {"chain past the end", SceneryBuilder().ChainOffset(9, 60000).Build(),
       "Corrupt file; cannot proceed [hcode: 0 / 60001 "},
  };
  for (const Case& c : cases) {
    SceneryMap map = MakeSceneryMap(c.bytes, "X.SCN");
    // The message is compared whole, including its leading or trailing space.
    EXPECT_EQ(map.message, c.message) << c.what;
    // A refused file must yield no picture at all, not a partial one.
    EXPECT_TRUE(map.svg.empty()) << c.what;
  }
}

TEST(SceneryMapTest, AnyTitleGivesAWellFormedDocument) {
  // Mixes characters that need escaping in XML with bytes that cannot appear in it: a control
  // character, the stray byte FF, and the sequence EF BF BE, which is valid UTF-8 for a code point
  // XML forbids. C3 A9 is an ordinary accented letter.
  const std::string title = "A&B <1> \"x\" 'y'\x01\xff\xc3\xa9\xef\xbf\xbe.SCN";
  SceneryMap map = MakeSceneryMap(SceneryBuilder().Build(), title);
  ASSERT_TRUE(map.ok());
  XmlElement root = Parse(map.svg);
  std::vector<const XmlElement*> titles;
  // Looks at the root's own children only, since groups further down carry titles as well.
  for (const XmlElement& c : root.children) {
    if (c.name == "title") titles.push_back(&c);
  }
  ASSERT_EQ(titles.size(), 1u);
  // Each unusable byte becomes one question mark, so the control character and FF give two and the
  // forbidden three-byte sequence gives three. The accented letter survives, and the escaped
  // characters come back unchanged from the parser.
  EXPECT_EQ(titles[0]->text, "A&B <1> \"x\" 'y'??\xc3\xa9???.SCN");
  // A scenery without elements still gives a valid map: no markers, but the centre mark is drawn.
  EXPECT_TRUE(FindAll(root, "class", "marker").empty());
  EXPECT_EQ(FindAll(root, "class", "centre").size(), 1u);
}

// The one marker of a position: its title lists every element there, in drawing order.
const XmlElement* PositionOf(const XmlElement& root, int cls, int number) {
  // Returns the group, not the marker, so two elements share a position exactly when this returns
  // the same pointer for both. As with Marker, a miss is recorded as a failure and gives null.
  for (const XmlElement* position : FindAll(root, "class", "position")) {
    for (const XmlElement& m : position->children) {
      if (Text(m, "class") == "marker" && Text(m, "data-class") == std::to_string(cls) &&
          Text(m, "data-element") == std::to_string(number)) {
        return position;
      }
    }
  }
  ADD_FAILURE() << "no position holds element " << number << " of class " << cls;
  return nullptr;
}

// Accepts null so that the result of PositionOf can be passed straight in; a missing position then
// compares as an empty title. An element without a title gives the same empty text.
std::string TitleOf(const XmlElement* e) {
  if (e == nullptr) return {};
  for (const XmlElement& c : e->children) {
    if (c.name == "title") return c.text;
  }
  return {};
}

TEST(SceneryMapTest, ElementsAtOnePositionShareOneMarker) {
  // The elements are added as road, building, polygon, which differs from the drawing order, so a
  // title that merely followed the file would fail. The second road stands apart to show that only
  // equal positions are merged.
  const std::vector<uint8_t> scenery = SceneryBuilder()
                                           .Centre(16400.0, 16500.0)
                                           .Road()
                                           .At(16400.5, 16500.0)
                                           .Building(64)
                                           .At(16400.5, 16500.0)
                                           .Polygon(12)
                                           .At(16400.5, 16500.0)
                                           .Road()
                                           .At(16405.0, 16505.0)
                                           .Build();
  SceneryMap map = MakeSceneryMap(scenery, "STACK.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  XmlElement root = Parse(map.svg);
  std::vector<const XmlElement*> positions = FindAll(root, "class", "position");
  ASSERT_EQ(positions.size(), 2u);
  const XmlElement* stack = PositionOf(root, 4, 1);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(PositionOf(root, 9, 1), stack);
  EXPECT_EQ(PositionOf(root, 2, 1), stack);
  EXPECT_NE(PositionOf(root, 4, 2), stack);
  EXPECT_EQ(Text(*stack, "data-count"), "3");
  // Polygons are drawn under roads, roads under buildings.
  EXPECT_EQ(TitleOf(stack),
            "polygon [2] #1  R: 128 N:16500.0000 E:16400.5000 Color: 12 Red\n"
            "road [4] #1  R: 128 N:16500.0000 E:16400.5000\n"
            "building [9] #1  R: 64 N:16500.0000 E:16400.5000");
  // Gathered in document order, which in SVG is also painting order: later markers cover earlier
  // ones.
  std::vector<std::string> order;
  std::string badge;
  std::set<std::string> transforms;
  for (const XmlElement& c : stack->children) {
    if (Text(c, "class") == "marker") {
      order.push_back(Text(c, "data-class"));
      EXPECT_EQ(TitleOf(&c), "") << "a marker's own title would hide the others";
      transforms.insert(Text(c, "transform"));
    }
    if (Text(c, "class") == "stack-count") badge = c.text;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"2", "4", "9"}));
  EXPECT_EQ(badge, "3");
  // One distinct transform for three markers: the elements of a stack are drawn exactly on top of
  // each other, not spread out.
  EXPECT_EQ(transforms.size(), 1u);
  EXPECT_EQ(TitleOf(PositionOf(root, 4, 2)), "road [4] #2  R: 128 N:16505.0000 E:16405.0000");
  // The detail panel, which shows only the stack, groups the same way.
  std::vector<const XmlElement*> detail = FindAll(root, "class", "detail-position");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(Text(*detail[0], "data-count"), "3");
  EXPECT_EQ(TitleOf(detail[0]), TitleOf(stack));

  // In a comparison what changed lies on top.
  std::vector<uint8_t> created = scenery;
  // Changes the range of the first road in place. The old range, 128, fits in the low byte, so
  // writing that one byte makes it exactly 100 and leaves the file's length and all other records
  // as they were.
  created[RecordOffset(created, 4, 1) + kRangeOffset] = 100;
  XmlElement compared = Parse(MakeComparisonMap(scenery, created, "A.SCN", "B.SCN").svg);
  EXPECT_EQ(TitleOf(PositionOf(compared, 4, 1)),
            "unchanged: polygon [2] #1  R: 128 N:16500.0000 E:16400.5000 Color: 12 Red\n"
            "unchanged: building [9] #1  R: 64 N:16500.0000 E:16400.5000\n"
            "changed: road [4] #1  R: 100 N:16500.0000 E:16400.5000\n"
            "    range 128 \u2192 100");
}

// Null means that the position shows no count, which is a legitimate result when there is no room
// for one. The position itself must not be null.
const XmlElement* BadgeOf(const XmlElement* position) {
  for (const XmlElement& c : position->children) {
    if (Text(c, "class") == "stack-count") return &c;
  }
  return nullptr;
}

// A position's count goes to the first corner of its marker (north-east, north-west, south-east,
// south-west) that is clear of the other positions' marks, or nowhere.
TEST(SceneryMapTest, CountsStandClearOfOtherMarkers) {
  // Mountains 10 units out make the overview 22.4 units wide: 26.8 pixels a unit.
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).Mountain().At(16390.0, 16490.0).Mountain().At(16410.0, 16510.0);
  // A stack with a road half a unit east and 0.4 north of it, where its count would go.
  b.Road().At(16395.0, 16500.0).Road().At(16395.0, 16500.0).Road().At(16395.5, 16500.4);
  // A stack with roads 0.45 units off at all four corners.
  b.Building().At(16405.0, 16500.0).Building().At(16405.0, 16500.0);
  // At 26.8 pixels a unit, 0.45 units is about 12 pixels, so there is a neighbouring marker close
  // to each of the four corners.
  for (const auto& [east, north] : {std::pair(16405.45, 16500.45), std::pair(16404.55, 16500.45),
                                    std::pair(16405.45, 16499.55), std::pair(16404.55, 16499.55)}) {
    b.Road().At(east, north);
  }
  XmlElement root = Parse(MakeSceneryMap(b.Build(), "STACKS.SCN").svg);
  const XmlElement* west = PositionOf(root, 4, 1);
  const XmlElement* east = PositionOf(root, 9, 1);
  ASSERT_TRUE(west && east);
  const XmlElement* badge = BadgeOf(west);
  ASSERT_NE(badge, nullptr);
  const Point marker = Translation(*Marker(root, 4, 1));
  EXPECT_EQ(badge->text, "2");
  EXPECT_EQ(Text(*badge, "text-anchor"), "end");
  // The road to the north-east is 13.4 pixels right and 10.7 up, which blocks the first corner.
  // The count moves to the second, 9 pixels left and 8 up, and is anchored at its end so that the
  // text runs away from the marker.
  EXPECT_NEAR(Number(*badge, "x"), marker.x - 9, 0.06);
  EXPECT_NEAR(Number(*badge, "y"), marker.y - 8, 0.06);
  // With all four corners blocked no count is drawn, but the position's data-count and title still
  // tell that it holds two elements.
  EXPECT_EQ(BadgeOf(east), nullptr);
  EXPECT_EQ(Text(*east, "data-count"), "2");
  EXPECT_EQ(TitleOf(east).substr(0, 13), "building [9] ");
}

// A title longer than the room beside the summary is shortened in its middle; the whole title
// stays the document's title and the shortened one's tooltip.
TEST(SceneryMapTest, LongTitlesAreShortenedBesideTheSummary) {
  // The 200 wide letters make the middle far too long, while the directory at the start and the
  // file name at the end are what a reader needs to keep.
  const std::string name = "/sceneries/" + std::string(200, 'W') + "/FIELD.SCN";
  XmlElement root = Parse(MakeSceneryMap(SceneryBuilder().Build(), name).svg);
  const std::vector<const XmlElement*> heading = FindAll(root, "class", "title");
  ASSERT_EQ(heading.size(), 1u);
  const std::string& shown = heading[0]->text;
  EXPECT_EQ(shown.substr(0, 11), "/sceneries/");
  EXPECT_EQ(shown.substr(shown.size() - 10), "/FIELD.SCN");
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  // Sizes are in bytes and the ellipsis takes three in UTF-8, so this holds only if more than
  // three bytes of the name were dropped.
  EXPECT_LT(shown.size(), name.size());
  EXPECT_EQ(TitleOf(heading[0]), name);
  EXPECT_EQ(TitleOf(&root), name);
}

// The picture scales to the window that shows it, and everything drawn lies in its view box.
TEST(SceneryMapTest, PictureFitsItsViewBox) {
  XmlElement root = Parse(MakeSceneryMap(Fixture(), "FIELD.SCN").svg);
  EXPECT_EQ(Text(root, "width"), "100%");
  EXPECT_EQ(Text(root, "height"), "100%");
  double x0 = 1, y0 = 1, width = 0, height = 0;
  ASSERT_EQ(
      std::sscanf(Text(root, "viewBox").c_str(), "%lf %lf %lf %lf", &x0, &y0, &width, &height), 4);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  // A 1400 x 900 window shows it at nine tenths or more.
  EXPECT_GE(std::min(1400 / width, 900 / height), 0.9);
  // Inside a translated group coordinates are the group's own; its translation is checked.
  int checked = 0;
  // A worklist walk over the whole tree, starting from the root. Its order does not matter, since
  // each element is judged alone.
  std::vector<const XmlElement*> pending = {&root};
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    double x = NAN, y = NAN;
    // Descent stops at a translated element: the coordinates of its children are relative to it
    // and would be wrong to compare with the view box. This also keeps the rotated course arrows,
    // which Translation cannot read, out of the walk.
    if (e->Attribute("transform") != nullptr) {
      const Point p = Translation(*e);
      x = p.x;
      y = p.y;
    } else {
      // Children are queued before the name is tested, so plain groups are skipped themselves but
      // still searched.
      for (const XmlElement& c : e->children) pending.push_back(&c);
      if (e->name != "text" && e->name != "rect") continue;
      x = Number(*e, "x");
      y = Number(*e, "y");
    }
    // The point tested is the group's origin, a rect's top left corner or a text's anchor.
    EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << e->name << " " << e->text;
    ++checked;
  }
  // Keeps the walk from passing by finding next to nothing to check.
  EXPECT_GT(checked, 50);
}

// Source and created file for the comparisons: three roads on a row and a polygon.
SceneryBuilder Roads(std::vector<std::pair<int16_t, double>> roads, uint8_t polygonColour = 7) {
  // Roads are numbered 1, 2, 3 in the order of the list, and the polygon is number 1 of its class
  // in every such file. Leaving a road out of the list therefore renumbers those after it, which
  // is how the tests imitate a deletion.
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0);
  for (const auto& [range, east] : roads) b.Road(range).At(east, 16500.0);
  b.Polygon(polygonColour).At(16410.0, 16510.0);
  return b;
}

// One marker reduced to what pairing decides. The numbers are kept as text so that a missing one
// can be shown as empty.
struct Drawn {
  std::string cls;
  std::string element;  // "" for a removed one
  std::string source;   // "" for an added one
  std::string change;
  double east;
};

std::vector<Drawn> DrawnElements(const XmlElement& root) {
  std::vector<Drawn> drawn;
  for (const XmlElement* m : FindAll(root, "class", "marker")) {
    drawn.push_back({Text(*m, "data-class"), Text(*m, "data-element"),
                     Text(*m, "data-source-element"), Text(*m, "data-change"),
                     Number(*m, "data-east")});
  }
  // Sorted so that the result does not depend on drawing order. The keys are text, so "10" would
  // come before "2"; that is harmless as long as the expected list is sorted the same way.
  std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
    return std::tie(a.cls, a.element, a.source) < std::tie(b.cls, b.element, b.source);
  });
  return drawn;
}

// Needed by EXPECT_EQ on vectors of Drawn. Eastings are compared exactly, which suits the
// whole-numbered positions used in these tests.
bool operator==(const Drawn& a, const Drawn& b) {
  return std::tie(a.cls, a.element, a.source, a.change, a.east) ==
         std::tie(b.cls, b.element, b.source, b.change, b.east);
}

// Lets GoogleTest print readable entries such as "4/2<-3 changed at 16403" instead of raw bytes
// when the lists differ.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << d.cls << "/" << d.element << "<-" << d.source << " " << d.change << " at "
             << d.east;
}

TEST(ComparisonMapTest, ElementsPairByContentThenPositionThenOrder) {
  const std::vector<uint8_t> source = Roads({{10, 16401}, {20, 16402}, {30, 16403}}).Build();
  const Drawn polygon = {"2", "1", "1", "unchanged", 16410};
  struct Case {
    const char* what;
    std::vector<uint8_t> created;
    std::vector<Drawn> drawn;
    std::array<int, 4> counts;  // unchanged, changed, added, removed
  };
  // Worked through for "deletion before a change": created road 1 equals source road 1, so they
  // pair by content. Created road 2 has range 35, which nothing in the source has, but it stands
  // at 16403 like source road 3, so they pair by position as changed. Source road 2 is left over
  // and counts as removed, giving 2 unchanged, 1 changed, 0 added, 1 removed.
  const Case cases[] = {
      {"unchanged",
       source,
       {polygon,
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "2", "unchanged", 16402},
        {"4", "3", "3", "unchanged", 16403}},
       {4, 0, 0, 0}},
      {"changed range",
       Roads({{10, 16401}, {300, 16402}, {30, 16403}}).Build(),
       {polygon,
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "2", "changed", 16402},
        {"4", "3", "3", "unchanged", 16403}},
       {3, 1, 0, 0}},
      {"changed colour",
       Roads({{10, 16401}, {20, 16402}, {30, 16403}}, 12).Build(),
       {{"2", "1", "1", "changed", 16410},
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "2", "unchanged", 16402},
        {"4", "3", "3", "unchanged", 16403}},
       {3, 1, 0, 0}},
      // The elements after a deleted one move up a number and still pair with themselves.
      {"deletion renumbers",
       Roads({{10, 16401}, {30, 16403}}).Build(),
       {polygon,
        {"4", "", "2", "removed", 16402},
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "3", "unchanged", 16403}},
       {3, 0, 0, 1}},
      // In number order road 2 would pair with the changed road 3.
      {"deletion before a change",
       Roads({{10, 16401}, {35, 16403}}).Build(),
       {polygon,
        {"4", "", "2", "removed", 16402},
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "3", "changed", 16403}},
       {2, 1, 0, 1}},
      {"addition",
       Roads({{10, 16401}, {20, 16402}, {30, 16403}, {40, 16404}}).Build(),
       {polygon,
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "2", "unchanged", 16402},
        {"4", "3", "3", "unchanged", 16403},
        {"4", "4", "", "added", 16404}},
       {4, 0, 1, 0}},
      // Nothing equal and nothing in place: the rest pair in order.
      {"moved",
       Roads({{10, 16401}, {20, 16406}, {30, 16403}}).Build(),
       {polygon,
        {"4", "1", "1", "unchanged", 16401},
        {"4", "2", "2", "changed", 16406},
        {"4", "3", "3", "unchanged", 16403}},
       {3, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneryMap map = MakeComparisonMap(source, c.created, "A.SCN", "B.SCN");
    ASSERT_TRUE(map.ok()) << map.message;
    XmlElement root = Parse(map.svg);
    // The cases are constant and written in reading order, so a copy is sorted with the same key
    // that DrawnElements uses.
    std::vector<Drawn> expected = c.drawn;
    std::sort(expected.begin(), expected.end(), [](const Drawn& a, const Drawn& b) {
      return std::tie(a.cls, a.element, a.source) < std::tie(b.cls, b.element, b.source);
    });
    EXPECT_EQ(DrawnElements(root), expected);
    EXPECT_EQ(map.changed, c.counts[1]);
    EXPECT_EQ(map.added, c.counts[2]);
    EXPECT_EQ(map.removed, c.counts[3]);
    // The unchanged count is checked through the legend. Comparing the whole map also demands a
    // row for each of the four kinds, even where its count is 0.
    std::map<std::string, std::string> legend;
    for (const XmlElement* row : FindAll(root, "class", "legend-change")) {
      legend[Text(*row, "data-change")] = Text(*row, "data-count");
    }
    EXPECT_EQ(legend,
              (std::map<std::string, std::string>{{"unchanged", std::to_string(c.counts[0])},
                                                  {"changed", std::to_string(c.counts[1])},
                                                  {"added", std::to_string(c.counts[2])},
                                                  {"removed", std::to_string(c.counts[3])}}));
  }
}

TEST(ComparisonMapTest, TooltipsSayWhatChanged) {
  const std::vector<uint8_t> source = Roads({{10, 16401}, {20, 16402}, {30, 16403}}).Build();
  struct Case {
    const char* what;
    std::vector<uint8_t> created;
    int cls;
    int number;
    std::string title;
  };
  // The first line describes the created element and the indented one lists each changed value as
  // old and new. The source number is named only where it differs: after road 2 is deleted, source
  // road 3 becomes number 2 and its title says "(source #3)". An added element has nothing to
  // compare, so it has one line.
  const Case cases[] = {
      {"range", Roads({{10, 16401}, {300, 16402}, {30, 16403}}).Build(), 4, 2,
       "changed: road [4] #2  R: 300 N:16500.0000 E:16402.0000\n    range 20 \u2192 300"},
      {"colour", Roads({{10, 16401}, {20, 16402}, {30, 16403}}, 12).Build(), 2, 1,
       "changed: polygon [2] #1  R: 128 N:16510.0000 E:16410.0000 Color: 12 Red\n"
       "    day colour 7 \u2192 12"},
      {"renumbered", Roads({{10, 16401}, {35, 16403}}).Build(), 4, 2,
       "changed: road [4] #2  R: 35 N:16500.0000 E:16403.0000 (source #3)\n    range 30 \u2192 35"},
      {"moved", Roads({{10, 16401}, {20, 16406}, {30, 16403}}).Build(), 4, 2,
       "changed: road [4] #2  R: 20 N:16500.0000 E:16406.0000\n"
       "    east 16402.0000 \u2192 16406.0000"},
      {"added", Roads({{10, 16401}, {20, 16402}, {30, 16403}, {40, 16404}}).Build(), 4, 4,
       "added: road [4] #4  R: 40 N:16500.0000 E:16404.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneryMap map = MakeComparisonMap(source, c.created, "A.SCN", "B.SCN");
    ASSERT_TRUE(map.ok()) << map.message;
    XmlElement root = Parse(map.svg);
    EXPECT_EQ(TitleOf(PositionOf(root, c.cls, c.number)), c.title);
  }

  // A removed element is drawn where it was, under its number in the source.
  SceneryMap map =
      MakeComparisonMap(source, Roads({{10, 16401}, {30, 16403}}).Build(), "A.SCN", "B.SCN");
  XmlElement root = Parse(map.svg);
  for (const XmlElement* position : FindAll(root, "class", "position")) {
    // Searching backwards from index 0 can match only at the start, so this is a test for the
    // prefix "removed".
    if (TitleOf(position).rfind("removed", 0) == 0) {
      EXPECT_EQ(TitleOf(position), "removed: road [4] #2  R: 20 N:16500.0000 E:16402.0000");
    }
  }
  // Fixes the number of removed elements at one, independently of the titles found by the loop.
  EXPECT_EQ(map.removed, 1);
}

// A run's changes as the comparison shows them: the recoloured lines keep their day colour in
// the fill and show their old one around it; the tooltip has the time-of-day colours.
TEST(ComparisonMapTest, RecolouredElementsShowOldAndNewColour) {
  MemoryFileSystem fs;
  fs.AddFile("A.SCN", SceneryBuilder()
                          .Centre(16400.0, 16500.0)
                          .Line(7, {{0, 0}, {10, 0}}, {kPlainNext, kLastPoint})
                          .At(16401.0, 16500.0)
                          .Polygon(3, 90)
                          .At(16402.0, 16500.0)
                          .Polygon(12)
                          .At(16403.0, 16500.0)
                          .Build());
  // The line of colour 7 gets 12, 4 and 8 as day, dusk and night colours, and setrange gives
  // element 1 of class 2 the range 300. The second polygon is left alone as a sample of colour 12.
  testing::RunResult run = testing::RunCommandFile(
      fs,
      testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "find", "color", "7",
                            "color", "12", "4", "8", "line", "setrange", "2", "1", "300", "save"}));
  ASSERT_EQ(run.status, 0) << run.console;
  SceneryMap map =
      MakeComparisonMap(fs.FileBytes("A.SCN"), fs.FileBytes("B.SCN"), "A.SCN", "B.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  XmlElement root = Parse(map.svg);
  // The old dusk and night colours both read 7 because the plain line had a single colour for all
  // times of day. The altered record is 29 bytes longer, 65 instead of 36, and the title reports
  // that too.
  EXPECT_EQ(TitleOf(PositionOf(root, 5, 1)),
            "changed: line [5] #1  **R: 128 N:16500.0000 E:16401.0000 Color: 12 Red (altered)\n"
            "    day colour 7 \u2192 12, dusk colour 7 \u2192 4, night colour 7 \u2192 8, marked "
            "altered, length 36 \u2192 65");
  EXPECT_EQ(TitleOf(PositionOf(root, 2, 1)),
            "changed: polygon [2] #1  R: 300 N:16500.0000 E:16402.0000 Color: 3 Light blue\n"
            "    range 90 \u2192 300");

  const XmlElement* line = Marker(root, 5, 1);
  const XmlElement* red = Marker(root, 2, 2);  // unchanged, colour 12
  ASSERT_TRUE(line && red);
  EXPECT_EQ(Text(*red, "data-change"), "unchanged");
  EXPECT_EQ(FillOf(*line), FillOf(*red));
  // The halo has the old colour 7, as a single map of the source fills the line.
  const XmlElement* halo = nullptr;
  // The halo is a child of the marker, and the old colour is the fill of the first shape inside
  // it.
  for (const XmlElement& c : line->children) {
    if (Text(c, "class") == "halo") halo = &c;
  }
  ASSERT_NE(halo, nullptr);
  // Mapping the source file alone yields the fill for colour 7, so the test does not have to know
  // the colour value itself.
  XmlElement before = Parse(MakeSceneryMap(fs.FileBytes("A.SCN"), "A.SCN").svg);
  EXPECT_EQ(Text(halo->children.at(0), "fill"), FillOf(*Marker(before, 5, 1)));
  // If both colours had the same fill, the halo check above would prove nothing.
  EXPECT_NE(FillOf(*Marker(before, 5, 1)), FillOf(*red));
}

// Any two files of the report walk's corpus, damaged ones among them: the comparison refuses
// exactly the files the map refuses, with the same message, and otherwise accounts for every
// element of both.
TEST(ComparisonMapTest, CorpusPairsAreComparedOrRefusedLikeTheirMaps) {
  std::vector<std::vector<uint8_t>> files;
  // The order in which a directory is listed is unspecified, so the file indices in a failure
  // trace can differ between machines.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VEK_CORPUS_DIR) / "report")) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A corpus that has shrunk or gone empty would let the loops below pass without testing much.
  ASSERT_GT(files.size(), 10u);
  std::vector<SceneryMap> maps;
  // Each file's own map is made once and then serves as the reference for every pair the file
  // appears in.
  for (const std::vector<uint8_t>& file : files) maps.push_back(MakeSceneryMap(file, "X.SCN"));
  int compared = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // Takes a quarter of all pairs to save time: those whose indices leave the same remainder by
    // 4. For i = 5 that is j = 1, 5, 9 and so on, so each file is always compared with itself as
    // well.
    for (size_t j = i % 4; j < files.size(); j += 4) {
      const std::vector<uint8_t>& source = files[i];
      const std::vector<uint8_t>& created = files[j];
      SCOPED_TRACE("corpus files " + std::to_string(i) + " and " + std::to_string(j));
      const SceneryMap& a = maps[i];
      const SceneryMap& b = maps[j];
      const SceneryMap map = MakeComparisonMap(source, created, "A.SCN", "B.SCN");
      if (!a.ok() || !b.ok()) {
        // The source is reported first: if both files are damaged, the message and the failed name
        // are those of the source.
        EXPECT_EQ(map.message, a.ok() ? b.message : a.message);
        EXPECT_EQ(map.failed, a.ok() ? "B.SCN" : "A.SCN");
        EXPECT_TRUE(map.svg.empty());
        continue;
      }
      ASSERT_TRUE(map.ok()) << map.message;
      ++compared;
      EXPECT_EQ(map.elements, b.elements);
      // Created elements that are not added are paired, and the paired plus the removed make up
      // the source. With one road of three deleted beside a polygon, 3 - 0 + 1 gives the source's
      // 4.
      EXPECT_EQ(map.elements - map.added + map.removed, a.elements);
      if (i == j) {
        // A file compared with itself must pair completely by content, even where it holds several
        // identical elements.
        EXPECT_EQ(map.changed + map.added + map.removed, 0);
      }
      XmlElement root = Parse(map.svg);
      // Every created element has one marker, and each removed one is drawn as well.
      EXPECT_EQ(FindAll(root, "class", "marker").size(),
                static_cast<size_t>(map.elements + map.removed));
    }
  }
  // Ensures that a fair number of pairs were really compared and not merely refused.
  EXPECT_GT(compared, 5);
}

TEST(DefaultMapNameTest, ReplacesTheExtensionOfTheLastName) {
  // Only a dot after the last separator starts an extension, so the ones in "dir.v2" and "SCN.D"
  // stay. Both slash and backslash separate directories, and of several dots in a name the last
  // one counts.
  const std::pair<const char*, const char*> cases[] = {
      {"EXAMPLE.SCN", "EXAMPLE.svg"},
      {"field", "field.svg"},
      {"a.b.scn", "a.b.svg"},
      {"dir.v2/FIELD", "dir.v2/FIELD.svg"},
      {"C:\\SCN.D\\FIELD.SCN", "C:\\SCN.D\\FIELD.svg"},
      {"maps/field.bgl", "maps/field.svg"},
  };
  for (const auto& [scenery, map] : cases) EXPECT_EQ(DefaultMapName(scenery), map) << scenery;
  // The second argument replaces the extension as a whole, so it has to bring its own ".svg".
  EXPECT_EQ(DefaultMapName("dir.v2/DEMO.SCN", "-compare.svg"), "dir.v2/DEMO-compare.svg");
}

struct CommandResult {
  int status;
  std::string out;
  std::string errors;
};

// Works on the caller's file system, so the test can inspect afterwards which files the command
// left. The arguments are views, and their text must outlive the call.
CommandResult Command(MemoryFileSystem& fs, std::vector<std::string_view> args) {
  CommandResult r;
  r.status = RunMapCommand(args, fs, r.out, r.errors);
  return r;
}

TEST(MapCommandTest, WritesTheMapBesideTheSceneryOrWhereAsked) {
  MemoryFileSystem fs;
  fs.AddFile("FIELD.SCN", Fixture());
  fs.AddFile("FIELD.svg", "an older map");
  CommandResult r = Command(fs, {"FIELD.SCN"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Created map: FIELD.svg (12 elements)\n");
  EXPECT_EQ(r.errors, "");
  // The name given on the command line becomes the picture's title, so the expected map has to be
  // made with the same name.
  EXPECT_EQ(fs.FileText("FIELD.svg"), MakeSceneryMap(Fixture(), "FIELD.SCN").svg);

  r = Command(fs, {"FIELD.SCN", "OTHER.svg"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Created map: OTHER.svg (12 elements)\n");
  EXPECT_EQ(FindAll(Parse(fs.FileText("OTHER.svg")), "class", "marker").size(), 12u);
  EXPECT_EQ(fs.FileBytes("FIELD.SCN"), Fixture());
}

TEST(MapCommandTest, FailuresLeaveNoMapAndGiveTheirStatus) {
  const std::string hint = "Try 'vek-map --help'.\n";
  struct Case {
    const char* what;
    std::vector<std::string_view> args;
    bool damaged;
    int status;
    std::string errors;
  };
  // Wrong usage gives status 2 and the hint, while trouble with a file gives status 1 and names
  // that file. An output name that differs from an input only in case counts as the same file. The
  // message of a damaged file appears here without the trailing space that MakeSceneryMap leaves
  // in it.
  const Case cases[] = {
      {"no argument", {}, false, 2, "vek-map: no scenery file named\n" + hint},
      {"three arguments",
       {"FIELD.SCN", "A.svg", "B.svg"},
       false,
       2,
       "vek-map: too many file names\n" + hint},
      {"missing scenery", {"NONE.SCN", "A.svg"}, false, 1, "vek-map: NONE.SCN: no such file\n"},
      {"map onto the scenery",
       {"FIELD.SCN", "field.scn"},
       false,
       1,
       "vek-map: field.scn: Output file cannot be the same as input, please correct.\n"},
      {"map onto the source of a comparison",
       {"--compare", "GOOD.SCN", "FIELD.SCN", "good.scn"},
       false,
       1,
       "vek-map: good.scn: Output file cannot be the same as input, please correct.\n"},
      {"damaged scenery",
       {"FIELD.SCN", "A.svg"},
       true,
       1,
       "vek-map: FIELD.SCN: Corrupt file; cannot proceed [hcode: 65 / 52\n"},
      {"damaged created file",
       {"--compare", "GOOD.SCN", "FIELD.SCN", "A.svg"},
       true,
       1,
       "vek-map: FIELD.SCN: Corrupt file; cannot proceed [hcode: 65 / 52\n"},
      {"missing created file",
       {"--compare", "GOOD.SCN", "NONE.SCN"},
       false,
       1,
       "vek-map: NONE.SCN: no such file\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // Only FIELD.SCN is ever damaged; GOOD.SCN stays intact, so in a comparison the error must
    // name the created file and not the source.
    const std::vector<uint8_t> scenery =
        c.damaged ? SceneryBuilder().Raw(2, {0x41, 5, 0, 0, 0}).Build() : Fixture();
    fs.AddFile("FIELD.SCN", scenery);
    fs.AddFile("GOOD.SCN", Fixture());
    CommandResult r = Command(fs, c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.errors, c.errors) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // The list of names must be exactly what it was before, which rules out a partial map as well
    // as a leftover temporary file.
    EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{"FIELD.SCN", "GOOD.SCN"})) << c.what;
    EXPECT_EQ(fs.FileBytes("FIELD.SCN"), scenery) << c.what;
  }
}

// The map replaces its file whole: a failed write leaves the older map, a device is written
// where it stands and stays.
TEST(MapCommandTest, MapIsReplacedWholeAndADeviceIsKept) {
  MemoryFileSystem fs;
  fs.AddFile("FIELD.SCN", Fixture());
  fs.AddFile("FIELD.svg", "an older map");
  // The map is longer than 100 bytes, so writing it runs into the limit part of the way through.
  fs.LimitSize("FIELD.svg", 100);
  CommandResult full = Command(fs, {"FIELD.SCN"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "vek-map: FIELD.svg: disk full\n");
  EXPECT_EQ(fs.FileText("FIELD.svg"), "an older map");

  // A full disk may show only when the file is closed, so a failed close must count as a failed
  // write and leave no new file behind.
  fs.InjectFailure("NEW.svg", MemoryFileSystem::Operation::kClose, FileError::kDiskFull);
  EXPECT_EQ(Command(fs, {"FIELD.SCN", "NEW.svg"}).errors, "vek-map: NEW.svg: disk full\n");
  EXPECT_FALSE(fs.Exists("NEW.svg"));

  fs.AddDevice("FULL");
  // A device cannot be replaced by a finished file, so it is written directly. The limit of 0
  // makes that fail, and the device must still exist afterwards.
  fs.LimitSize("FULL", 0);
  CommandResult device = Command(fs, {"FIELD.SCN", "FULL"});
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.errors, "vek-map: FULL: disk full\n");
  EXPECT_TRUE(fs.Exists("FULL"));

  fs.AddDevice("SINK");
  CommandResult sink = Command(fs, {"FIELD.SCN", "SINK"});
  EXPECT_EQ(sink.status, 0);
  EXPECT_EQ(sink.out, " Created map: SINK (12 elements)\n");
  EXPECT_EQ(fs.FileText("SINK"), MakeSceneryMap(Fixture(), "FIELD.SCN").svg);
  // The exact list shows that neither the failed nor the successful runs left anything extra, and
  // that NEW.svg is gone.
  EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{"FIELD.SCN", "FIELD.svg", "FULL", "SINK"}));
}

// A signal that asked the program to end before the map was written: no map, neither as a file
// nor on standard output, and the older map kept.
TEST(MapCommandTest, InterruptedProgramWritesNoMap) {
  for (std::string_view map : {"FIELD.svg", "-"}) {
    MemoryFileSystem fs;
    fs.AddFile("FIELD.SCN", Fixture());
    fs.AddFile("FIELD.svg", "an older map");
    std::string out, errors;
    const std::string_view args[] = {"FIELD.SCN", map};
    // The last argument is asked whether a signal has arrived; here it says yes from the start.
    EXPECT_EQ(RunMapCommand(args, fs, out, errors, [] { return true; }), 1) << map;
    // Messages call the destination "standard output" when the map's name is "-".
    EXPECT_EQ(errors, "vek-map: " + std::string(map == "-" ? "standard output" : map) +
                          ": interrupted by a signal\n")
        << map;
    EXPECT_EQ(out, "") << map;
    EXPECT_EQ(fs.FileText("FIELD.svg"), "an older map") << map;
    EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{"FIELD.SCN", "FIELD.svg"})) << map;
  }
}

TEST(MapCommandTest, OptionsAndTheirAnswers) {
  const std::string hint = "Try 'vek-map --help'.\n";
  const std::string version = "vek-map (VEK) 02\n";
  struct Case {
    std::vector<std::string_view> args;
    int status;
    std::string outStart;
    std::string errors;
    const char* written = nullptr;  // the map file the case writes
  };
  // Help is answered even after a file name, and options are case sensitive, so "--Compare" is
  // unknown. After "--" everything is a file name: "-x" then fails as a missing file with status 1
  // instead of as an unknown option with status 2. Comparing a file with itself succeeds with no
  // changes and uses the default "-compare.svg" name.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vek-map SCENERY [OUTPUT.svg]\n", ""},
      {{"-h"}, 0, "Usage: vek-map SCENERY [OUTPUT.svg]\n", ""},
      {{"FIELD.SCN", "--help"}, 0, "Usage: vek-map SCENERY [OUTPUT.svg]\n", ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"-x"}, 2, "", "vek-map: unknown option '-x'\n" + hint},
      {{"--frobnicate", "FIELD.SCN"}, 2, "", "vek-map: unknown option '--frobnicate'\n" + hint},
      {{"FIELD.SCN", "--Compare"}, 2, "", "vek-map: unknown option '--Compare'\n" + hint},
      {{"--compare", "FIELD.SCN"},
       2,
       "",
       "vek-map: --compare needs a source and a created file\n" + hint},
      {{"--compare", "FIELD.SCN", "FIELD.SCN", "A.svg", "B.svg"},
       2,
       "",
       "vek-map: too many file names\n" + hint},
      {{"FIELD.SCN", ""}, 2, "", "vek-map: a file name is empty\n" + hint},
      {{"--", "-x"}, 1, "", "vek-map: -x: no such file\n"},
      {{"--", "--help"}, 1, "", "vek-map: --help: no such file\n"},
      {{"--compare", "FIELD.SCN", "FIELD.SCN"},
       0,
       " Created map: FIELD-compare.svg (12 elements: 0 changed, 0 added, 0 removed)\n",
       "",
       "FIELD-compare.svg"},
      {{"FIELD.SCN", "--", "-.svg"}, 0, " Created map: -.svg (12 elements)\n", "", "-.svg"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("FIELD.SCN", Fixture());
    CommandResult r = Command(fs, c.args);
    const std::string what = c.args.empty() ? "" : std::string(c.args[0]);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << what;
    // An empty expected start would match any output in the check above, so cases that should
    // print nothing are covered here.
    EXPECT_EQ(r.out.empty(), c.outStart.empty()) << what;
    EXPECT_EQ(r.errors, c.errors) << what;
    std::vector<std::string> names = {"FIELD.SCN"};
    // The file system lists names in sorted order, and both maps written here sort before
    // FIELD.SCN, because '-' comes before '.' and before letters.
    if (c.written != nullptr) names.insert(names.begin(), c.written);
    EXPECT_EQ(fs.FileNames(), names) << what;
  }

  // The help fits one screen of 40 lines and 80 columns.
  MemoryFileSystem fs;
  const std::string help = Command(fs, {"--help"}).out;
  size_t lines = 0;
  for (size_t start = 0, end; start < help.size(); start = end + 1, ++lines) {
    end = help.find('\n', start);
    // Every line must end in a newline. Without this stop, the search result npos plus one would
    // wrap to 0 and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_LE(lines, 40u);
}

// "-" as the map's name writes the picture to standard output and no file.
TEST(MapCommandTest, DashWritesTheMapToStandardOutput) {
  MemoryFileSystem fs;
  fs.AddFile("FIELD.SCN", Fixture());
  fs.AddFile("OTHER.SCN", SceneryBuilder().Centre(16400.0, 16500.0).Road().Build());
  CommandResult one = Command(fs, {"FIELD.SCN", "-"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.errors, "");
  // The output is exactly the picture: the "Created map" line is left out, since it would spoil a
  // document passed on to another program.
  EXPECT_EQ(one.out, MakeSceneryMap(Fixture(), "FIELD.SCN").svg);
  CommandResult both = Command(fs, {"--compare", "OTHER.SCN", "FIELD.SCN", "-"});
  EXPECT_EQ(both.status, 0);
  // The titles are the names from the command line, source first, just as when a file is written.
  EXPECT_EQ(both.out,
            MakeComparisonMap(fs.FileBytes("OTHER.SCN"), Fixture(), "OTHER.SCN", "FIELD.SCN").svg);
  EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{"FIELD.SCN", "OTHER.SCN"}));
}

}  // namespace
}  // namespace vek
