// Writes the sceneries the map render check draws beside the example, into the directory given:
//   vek-map-fixtures DIRECTORY
// CROWDED.SCN, the largest benchmark scenery: thousands of elements on forty units. STACKS.SCN:
// stacks of two and three elements a few pixels apart in the detail panel, and an ILS among
// them, at the corner of the coordinates where the tick labels are widest ("-16000.005").
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/builder.h"
#include "testkit/workload.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "vek-map-fixtures: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

std::vector<uint8_t> Stacks() {
  constexpr double kEast = -16000.0, kNorth = 49000.0;
  // 1/2000 of a unit: 17 pixels in a detail panel of 1/64 of the smallest overview.
  constexpr double kStep = 0.0005;
  vek::SceneryBuilder b;
  b.Centre(kEast, kNorth);
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 7; ++column) {
      const double east = kEast + (column - 3) * kStep, north = kNorth + (row - 3) * kStep;
      const int stack = 1 + (row * 7 + column) % 3;
      b.Runway().At(east, north);
      for (int k = 1; k < stack; ++k) b.Building().At(east, north);
    }
  }
  b.Ils("110.30", kEast + kStep / 2, kNorth + kStep / 2, /*course*/ 405);
  b.Mountain().At(kEast + 0.4, kNorth - 0.3);
  return b.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek-map-fixtures DIRECTORY\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = Write(dir + "CROWDED.SCN", vek::bench::MakeScenery(64).bytes) &&
                  Write(dir + "STACKS.SCN", Stacks());
  return ok ? 0 : 1;
}
