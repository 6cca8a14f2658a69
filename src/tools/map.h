// A scenery file drawn as a map: every element at its east and north position, read through
// the same record model as the report, so a file the report refuses is refused here with the
// same message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace vek {

struct SceneryMap {
  std::string svg;      // empty when the scenery cannot be read
  std::string message;  // the report's message for a missing or damaged scenery
  int elements = 0;
  bool ok() const { return message.empty(); }
};

// title names the scenery in the map's heading.
SceneryMap MakeSceneryMap(File& scenery, std::string_view title);
SceneryMap MakeSceneryMap(std::span<const uint8_t> scenery, std::string_view title);

// The map's default name: the scenery name with its extension replaced by ".svg".
std::string DefaultMapName(std::string_view sceneryName);

// vek-map SCENERY [OUTPUT.svg]: arguments without the program name. Writes the map file and a
// line to out, or a message line to errors; returns the exit status (0 done, 1 the scenery or
// the map file failed, 2 wrong arguments).
int RunMapCommand(std::span<const std::string_view> args, FileSystem& files, std::string& out,
                  std::string& errors);

}  // namespace vek
