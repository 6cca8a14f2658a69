// A benchmark run carried out in-process on a memory file system: whether it ends normally,
// what it stores, and the I/O plan of the floor program that repeats its reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/memory_platform.h"
#include "testkit/workload.h"

namespace vek::bench {

struct Workload {
  std::vector<Scenery> sceneries;
  std::vector<InputFile> inputs;
  std::vector<BenchRun> runs;
};

Workload MakeWorkload();

// The sceneries, input files and the run's command file, as the run finds them.
void AddRunFiles(MemoryFileSystem& fs, const Workload& workload, const BenchRun& run);

struct RunCheck {
  int bodies = 0;    // bodies stored in the temporary file
  size_t skips = 0;  // "Instruction skipped" lines of the report
  uint64_t created = 0;
  int count = 0;  // of the run's unit
  std::string floorArguments;
};

// Throws std::runtime_error when the run stops, writes value errors, or leaves no created file
// or one beyond 65,535 bytes.
RunCheck CheckRun(const Workload& workload, const BenchRun& run);

}  // namespace vek::bench
