// The map of one scenery, or of a created file over its source (map.h): read (map_read.h),
// paired (map_pairing.h) and drawn (map_svg.h, map_legend.h). The command: map_command.cc.
#include "tools/map.h"

#include <string>

#include "base/span_file.h"
#include "base/text.h"
#include "tools/map_legend.h"
#include "tools/map_pairing.h"
#include "tools/map_read.h"
#include "tools/map_svg.h"

namespace vek {

namespace {

using maps::Change;
using maps::Element;
using maps::Picture;
using maps::Placed;
using maps::Scenery;

std::string CentreText(const Scenery& s) {
  return "centre N:" + PictureField(s.centreNorth) + " E:" + PictureField(s.centreEast);
}

// The picture points at the elements of s, so s must stay unchanged until the drawing is done. The
// returned map holds finished text and counts and no longer depends on s.
SceneryMap DrawOne(const Scenery& s, std::string_view title) {
  Picture pic;
  pic.title = title;
  pic.summary = std::to_string(s.elements.size()) + " elements, " + CentreText(s);
  pic.centreEast = s.centreEast;
  pic.centreNorth = s.centreNorth;
  for (const Element& e : s.elements) pic.placed.push_back({&e, nullptr, Change::kNone});
  pic.counts = s.counts;
  pic.elements = s.elements.size();
  SceneryMap map;
  // The legend is made first and handed to DrawMap as text. It reads the counts and placed
  // elements, so the picture must be complete by this line.
  map.svg = maps::DrawMap(pic, maps::DrawLegend(pic));
  map.elements = static_cast<int>(s.elements.size());
  return map;
}

// Heading, centre and element count follow the created file; the source adds its own counts and
// the elements Compare pairs or reports as removed. Both sceneries must outlive the picture, whose
// placed entries hold pointers to elements.
SceneryMap DrawComparison(const Scenery& source, const Scenery& created,
                          std::string_view sourceTitle, std::string_view createdTitle) {
  Picture pic;
  pic.comparison = true;
  pic.title = std::string(sourceTitle) + " \u2192 " + std::string(createdTitle);
  pic.summary = std::to_string(source.elements.size()) + " \u2192 " +
                std::to_string(created.elements.size()) + " elements, " + CentreText(created);
  pic.centreEast = created.centreEast;
  pic.centreNorth = created.centreNorth;
  pic.placed = maps::Compare(source, created);
  // Tallies the entries by kind of change, with the enum's value as index. The legend prints these
  // numbers and the result returns three of them, so the tally has to come before both.
  for (const Placed& p : pic.placed) ++pic.changes[static_cast<size_t>(p.change)];
  pic.counts = created.counts;
  pic.sourceCounts = source.counts;
  pic.elements = created.elements.size();
  pic.sourceElements = source.elements.size();
  SceneryMap map;
  map.svg = maps::DrawMap(pic, maps::DrawLegend(pic));
  map.elements = static_cast<int>(created.elements.size());
  map.changed = pic.changes[static_cast<size_t>(Change::kChanged)];
  map.added = pic.changes[static_cast<size_t>(Change::kAdded)];
  map.removed = pic.changes[static_cast<size_t>(Change::kRemoved)];
  return map;
}

}  // namespace

// An empty message from the reading means success. On failure the map goes back with the message
// alone and no SVG.
SceneryMap MakeSceneryMap(File& scenery, std::string_view title) {
  Scenery s;
  SceneryMap map;
  map.message = maps::ReadScenery(scenery, s);
  if (!map.ok()) return map;
  return DrawOne(s, title);
}

SceneryMap MakeSceneryMap(std::span<const uint8_t> scenery, std::string_view title) {
  SpanFile file(scenery);
  return MakeSceneryMap(file, title);
}

// The source is read first, so when both files are damaged the message is about the source.
SceneryMap MakeComparisonMap(File& source, File& created, std::string_view sourceTitle,
                             std::string_view createdTitle) {
  Scenery a, b;
  SceneryMap map;
  map.message = maps::ReadScenery(source, a);
  // Set before the result is known, so that a failure return already names its scenery. On success
  // this map is dropped and DrawComparison's own, with failed empty, is returned.
  map.failed = sourceTitle;
  if (!map.ok()) return map;
  map.message = maps::ReadScenery(created, b);
  map.failed = createdTitle;
  if (!map.ok()) return map;
  return DrawComparison(a, b, sourceTitle, createdTitle);
}

SceneryMap MakeComparisonMap(std::span<const uint8_t> source, std::span<const uint8_t> created,
                             std::string_view sourceTitle, std::string_view createdTitle) {
  SpanFile a(source), b(created);
  return MakeComparisonMap(a, b, sourceTitle, createdTitle);
}

}  // namespace vek
