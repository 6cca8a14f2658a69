#include "tools/map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/xml.h"
#include "testkit/builder.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::FindAll;
using testing::ParseXml;
using testing::XmlElement;

XmlElement Parse(const std::string& svg) {
  std::string error;
  std::optional<XmlElement> root = ParseXml(svg, &error);
  EXPECT_TRUE(root.has_value()) << error;
  return root.value_or(XmlElement{});
}

double Number(const XmlElement& e, std::string_view attribute) {
  const std::string* v = e.Attribute(attribute);
  EXPECT_NE(v, nullptr) << e.name << " has no " << attribute;
  return v != nullptr ? std::stod(*v) : NAN;
}

std::string Text(const XmlElement& e, std::string_view attribute) {
  const std::string* v = e.Attribute(attribute);
  return v != nullptr ? *v : std::string();
}

struct Point {
  double x = NAN;
  double y = NAN;
};

Point Translation(const XmlElement& e) {
  Point p;
  EXPECT_EQ(std::sscanf(Text(e, "transform").c_str(), "translate(%lf %lf)", &p.x, &p.y), 2)
      << Text(e, "transform");
  return p;
}

// The shape that stands for the element (not its title or course arrow).
const XmlElement* ShapeOf(const XmlElement& marker) {
  for (const XmlElement& c : marker.children) {
    if (c.name == "circle" || c.name == "rect" || c.name == "polygon") return &c;
  }
  ADD_FAILURE() << "marker without a shape";
  return nullptr;
}

std::string FillOf(const XmlElement& marker) {
  const XmlElement* shape = ShapeOf(marker);
  return shape != nullptr ? Text(*shape, "fill") : std::string();
}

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

TEST(SceneryMapTest, OneMarkerPerElementAtItsPositionOnOneScale) {
  SceneryMap map = MakeSceneryMap(Fixture(), "FIELD.SCN");
  ASSERT_TRUE(map.ok()) << map.message;
  EXPECT_EQ(map.elements, 12);
  XmlElement root = Parse(map.svg);
  ASSERT_EQ(root.name, "svg");

  std::vector<const XmlElement*> markers = FindAll(root, "class", "marker");
  ASSERT_EQ(markers.size(), std::size(kFixtureElements));
  std::set<std::pair<int, int>> seen;
  for (const XmlElement* m : markers) {
    seen.emplace(static_cast<int>(Number(*m, "data-class")),
                 static_cast<int>(Number(*m, "data-element")));
  }
  EXPECT_EQ(seen.size(), markers.size()) << "an element drawn twice";

  // The overview panel, and the pixel of each element: one scale east and north, north up.
  const XmlElement* frame = nullptr;
  for (const XmlElement* axes : FindAll(root, "data-panel", "overview")) {
    for (const XmlElement& c : axes->children) {
      if (c.name == "rect") frame = &c;
    }
  }
  ASSERT_NE(frame, nullptr);
  const double left = Number(*frame, "x"), top = Number(*frame, "y");
  const double size = Number(*frame, "width");
  const Expected& far = kFixtureElements[9];   // the mountain, north-west of everything
  const Expected& near = kFixtureElements[2];  // the VOR
  const XmlElement* farMarker = Marker(root, far.cls, far.number);
  const XmlElement* nearMarker = Marker(root, near.cls, near.number);
  ASSERT_TRUE(farMarker && nearMarker);
  const Point p0 = Translation(*farMarker), p1 = Translation(*nearMarker);
  const double scale = (p1.x - p0.x) / (near.east - far.east);
  EXPECT_GT(scale, 0);
  for (const Expected& e : kFixtureElements) {
    const XmlElement* m = Marker(root, e.cls, e.number);
    if (m == nullptr) continue;
    SCOPED_TRACE("class " + std::to_string(e.cls) + " element " + std::to_string(e.number));
    EXPECT_NEAR(Number(*m, "data-east"), e.east, 1e-4);
    EXPECT_NEAR(Number(*m, "data-north"), e.north, 1e-4);
    const Point p = Translation(*m);
    EXPECT_NEAR(p.x, p0.x + scale * (e.east - far.east), 0.11);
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
  EXPECT_NEAR(c.x, runway.x, 1e-9);
  EXPECT_NEAR(c.y, runway.y, 1e-9);
}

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
        EXPECT_EQ(Text(c, "transform"), "rotate(" + Text(c, "data-course") + ")");
      }
    }
  }
  EXPECT_EQ(courses, (std::map<int, std::string>{{1, "270.00"}, {2, "330.00"}}));

  const int counts[] = {0, 3, 2, 1, 1, 1, 1, 1, 1, 1};
  std::vector<const XmlElement*> rows = FindAll(root, "class", "legend-class");
  ASSERT_EQ(rows.size(), 9u);
  for (const XmlElement* row : rows) {
    const int cls = static_cast<int>(Number(*row, "data-class"));
    ASSERT_TRUE(cls >= 1 && cls <= 9);
    EXPECT_EQ(Number(*row, "data-count"), counts[cls]) << "class " << cls;
  }

  // Colour number 12 as polygon colour byte 0x5C and as line colour byte 0x0C; classes without
  // a colour byte are hollow.
  const std::string red = FillOf(*Marker(root, 2, 1));
  EXPECT_EQ(FillOf(*Marker(root, 5, 1)), red);
  EXPECT_NE(FillOf(*Marker(root, 2, 2)), red);
  EXPECT_NE(FillOf(*Marker(root, 3, 1)), red);
  EXPECT_NE(FillOf(*Marker(root, 2, 2)), FillOf(*Marker(root, 3, 1)));
  for (int cls : {1, 4, 6, 7, 9}) EXPECT_EQ(FillOf(*Marker(root, cls, 1)), "none") << cls;
  EXPECT_EQ(red.size(), 7u);
  EXPECT_EQ(red[0], '#');
  // Colours 12, 3 and 1, and 0 of the altered gate (a polygon copy), each with a swatch.
  std::vector<const XmlElement*> swatches = FindAll(root, "class", "legend-colour");
  std::set<std::string> swatchFills;
  for (const XmlElement* s : swatches) swatchFills.insert(Text(*s, "fill"));
  EXPECT_EQ(swatches.size(), 4u);
  EXPECT_EQ(swatchFills.size(), 4u);
  EXPECT_TRUE(swatchFills.count(red));

  // Only the altered gate is outlined as altered.
  for (const XmlElement* m : FindAll(root, "class", "marker")) {
    const bool gate = Text(*m, "data-class") == "8";
    EXPECT_EQ(Text(*m, "data-altered") == "1", gate);
    EXPECT_EQ(Text(*ShapeOf(*m), "stroke") == Text(*ShapeOf(*Marker(root, 8, 1)), "stroke"), gate);
  }
}

// Elements that a run recoloured carry their new day colour in the colour block, and the
// copies "patch" adds to the gates carry the polygon's new colour.
TEST(SceneryMapTest, AlteredElementsShowTheirNewDayColour) {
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
  ASSERT_TRUE(polygon && line && copy);
  for (const XmlElement* altered : {polygon, line, copy}) {
    EXPECT_EQ(Text(*altered, "data-altered"), "1");
  }
  EXPECT_EQ(FillOf(*polygon), red);
  EXPECT_EQ(FillOf(*line), red);
  EXPECT_EQ(FillOf(*copy), yellow);
  EXPECT_NEAR(Number(*copy, "data-east"), 16402.0, 1e-9);
  EXPECT_EQ(Text(*Marker(root, 2, 2), "data-altered"), "");
}

TEST(SceneryMapTest, DamagedFilesGetTheReportsMessages) {
  const std::string bad = " Bad source file request...";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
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
    EXPECT_EQ(map.message, c.message) << c.what;
    EXPECT_TRUE(map.svg.empty()) << c.what;
  }
}

TEST(SceneryMapTest, AnyTitleGivesAWellFormedDocument) {
  const std::string title = "A&B <1> \"x\" 'y'\x01\xff\xc3\xa9\xef\xbf\xbe.SCN";
  SceneryMap map = MakeSceneryMap(SceneryBuilder().Build(), title);
  ASSERT_TRUE(map.ok());
  XmlElement root = Parse(map.svg);
  std::vector<const XmlElement*> titles;
  for (const XmlElement& c : root.children) {
    if (c.name == "title") titles.push_back(&c);
  }
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, "A&B <1> \"x\" 'y'??\xc3\xa9???.SCN");
  EXPECT_TRUE(FindAll(root, "class", "marker").empty());
  EXPECT_EQ(FindAll(root, "class", "centre").size(), 1u);
}

TEST(DefaultMapNameTest, ReplacesTheExtensionOfTheLastName) {
  const std::pair<const char*, const char*> cases[] = {
      {"EXAMPLE.SCN", "EXAMPLE.svg"},
      {"field", "field.svg"},
      {"a.b.scn", "a.b.svg"},
      {"dir.v2/FIELD", "dir.v2/FIELD.svg"},
      {"C:\\SCN.D\\FIELD.SCN", "C:\\SCN.D\\FIELD.svg"},
      {"maps/field.bgl", "maps/field.svg"},
  };
  for (const auto& [scenery, map] : cases) EXPECT_EQ(DefaultMapName(scenery), map) << scenery;
}

struct CommandResult {
  int status;
  std::string out;
  std::string errors;
};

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
  EXPECT_EQ(fs.FileText("FIELD.svg"), MakeSceneryMap(Fixture(), "FIELD.SCN").svg);

  r = Command(fs, {"FIELD.SCN", "OTHER.svg"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Created map: OTHER.svg (12 elements)\n");
  EXPECT_EQ(FindAll(Parse(fs.FileText("OTHER.svg")), "class", "marker").size(), 12u);
  EXPECT_EQ(fs.FileBytes("FIELD.SCN"), Fixture());
}

TEST(MapCommandTest, FailuresLeaveNoMapAndGiveTheirStatus) {
  const std::string usage = "Usage: vek-map SCENERY [OUTPUT.svg]\n";
  struct Case {
    const char* what;
    std::vector<std::string_view> args;
    bool damaged;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {"no argument", {}, false, 2, usage},
      {"three arguments", {"FIELD.SCN", "A.svg", "B.svg"}, false, 2, usage},
      {"missing scenery", {"NONE.SCN", "A.svg"}, false, 1, " Bad source file request...\n"},
      {"map onto the scenery",
       {"FIELD.SCN", "field.scn"},
       false,
       1,
       "Output file cannot be the same as input, please correct.\n"},
      {"damaged scenery",
       {"FIELD.SCN", "A.svg"},
       true,
       1,
       "Corrupt file; cannot proceed [hcode: 65 / 52 \n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    const std::vector<uint8_t> scenery =
        c.damaged ? SceneryBuilder().Raw(2, {0x41, 5, 0, 0, 0}).Build() : Fixture();
    fs.AddFile("FIELD.SCN", scenery);
    CommandResult r = Command(fs, c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.errors, c.errors) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"FIELD.SCN"}) << c.what;
    EXPECT_EQ(fs.FileBytes("FIELD.SCN"), scenery) << c.what;
  }

  // A map that could not be written whole is removed.
  MemoryFileSystem fs;
  fs.AddFile("FIELD.SCN", Fixture());
  fs.LimitSize("FIELD.svg", 100);
  CommandResult full = Command(fs, {"FIELD.SCN"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "Disk full\n");
  EXPECT_FALSE(fs.Exists("FIELD.svg"));

  CommandResult help = Command(fs, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u);
}

}  // namespace
}  // namespace vek
