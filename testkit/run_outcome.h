// What a run left behind, as tests and fuzz targets read it: the bytes of every file, and whether
// the console shows a stop notice. Neighbours: harness.h runs jobs, memory_platform.h holds the
// files.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testkit/memory_platform.h"

namespace vek::testing {

// Bytes of every file, keyed by the name the file system keeps.
using Snapshot = std::vector<std::pair<std::string, MemoryFileSystem::Bytes>>;
Snapshot TakeSnapshot(const MemoryFileSystem& fs);

// True when a console line begins with one of the failure texts of a fatal stop.
bool HasStopNotice(std::string_view console);

}  // namespace vek::testing
