// A scenery file drawn as a map: every element at its east and north position, read through
// the same record model as the report, so a file the report refuses is refused here with the
// same message. A comparison draws a created file over its source. map.cc makes the maps from
// the reading (map_read.h), the pairing (map_pairing.h), the SVG writer (map_svg.h) and the
// legend (map_legend.h); map_command.cc is the command.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace vek {

struct SceneryMap {
  std::string svg;      // empty when a scenery cannot be read
  std::string message;  // the report's message for a missing or damaged scenery
  std::string failed;   // the title of the scenery the message is about, in a comparison
  int elements = 0;     // the created file's in a comparison
  int changed = 0;
  int added = 0;
  int removed = 0;
  bool ok() const { return message.empty(); }
};

// title names the scenery in the map's heading.
SceneryMap MakeSceneryMap(File& scenery, std::string_view title);
SceneryMap MakeSceneryMap(std::span<const uint8_t> scenery, std::string_view title);

// Both sceneries on one extent. The elements of each class are paired by content: equal records
// first, then records at the same position, then the rest in order; the created file's elements
// are drawn as unchanged, changed (with what changed in the tooltip) or added, the source's
// unpaired ones as removed.
SceneryMap MakeComparisonMap(File& source, File& created, std::string_view sourceTitle,
                             std::string_view createdTitle);
SceneryMap MakeComparisonMap(std::span<const uint8_t> source, std::span<const uint8_t> created,
                             std::string_view sourceTitle, std::string_view createdTitle);

// The map's default name: the scenery name with its extension replaced by ending.
std::string DefaultMapName(std::string_view sceneryName, std::string_view ending = ".svg");

// vek-map [--compare] SCENERY... [OUTPUT.svg]: arguments without the program name. Writes the
// map file (or, for OUTPUT "-", the map itself to out) and a line to out, or a message line to
// errors; returns the exit status (0 done, 1 a scenery or the map file failed, or a signal asked
// the program to end before the map was written, 2 wrong arguments). interrupted tells whether
// a signal has asked that.
int RunMapCommand(std::span<const std::string_view> args, FileSystem& files, std::string& out,
                  std::string& errors, const std::function<bool()>& interrupted = {});
// The program: the command, its output and messages on the console (base/program.h).
int RunVekMap(Platform& platform, std::span<const std::string_view> args);

}  // namespace vek
