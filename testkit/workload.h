// The benchmark workload: maximal sceneries of four sizes, the library object and import files,
// and the items of every benchmark run. Shared by the file generator and the in-process
// benchmarks of bench/, so both measure the same runs, and by the dump tests, which read the
// sceneries back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vek::bench {

// Size tags of the growth curve, in kilobytes: 1, 16, 32 and 64 (the maximal scenery).
inline constexpr std::array<int, 4> kSizeTags = {1, 16, 32, 64};
// The scenery the heavy and per-kind runs edit; the created files must stay addressable.
inline constexpr int kHeavyTag = 32;

struct Scenery {
  int tag = 0;
  std::string name;  // "S64.SCN"
  std::vector<uint8_t> bytes;
  std::array<int, 10> counts{};  // elements per class 1 to 9
  int elements = 0;
};

// A maximal scenery scaled to tag/64 of the largest one: every class, lines with point lists,
// ILS, VOR and NDB navaids, polygons and rivers of all sixteen colours, and short records.
Scenery MakeScenery(int tag);

struct InputFile {
  std::string name;  // as the command files name it, "\" for directories
  std::vector<uint8_t> bytes;
};

// The library object placed by the library runs and the export files the import runs read.
std::vector<InputFile> InputFiles();
// The subdirectory that holds export and import files.
inline constexpr const char* kTransferDirectory = "X";

enum class Group { kReport, kBase, kHeavy, kKind };

struct BenchRun {
  std::string name;  // command word; the command file is name + ".DAT"
  Group group = Group::kReport;
  int tag = 0;       // scenery size tag
  std::string unit;  // what a run's count counts: "elements", "bodies", "searches", "files"
  std::vector<std::string> items;  // without the END item
};

std::vector<BenchRun> BenchRuns();

const char* GroupName(Group group);

}  // namespace vek::bench
