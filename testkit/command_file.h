// The one builder of command files for tests, fuzz targets and the benchmark workload. Neighbours:
// harness.h runs what it builds, workload.h writes the benchmark's command files with it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vek::testing {

// The lines joined by CR LF, followed by the END item.
std::string CommandFile(std::initializer_list<std::string_view> lines);
std::string CommandFile(const std::vector<std::string>& lines);

// One line for each item, as the item reader reads it back whole: an item holding a comma or a
// line end is put in double quotes (unless it holds a quote itself, which no quoting can keep).
std::vector<std::string> ItemLines(const std::vector<std::string>& items);

}  // namespace vek::testing
