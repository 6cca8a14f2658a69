// Writes the example scenery of a small airfield, EXAMPLE.SCN, and a hangar library object,
// HANGAR.LIB, into the directory given on the command line. The descriptions below double as a
// tour of the scenery file: every element class, the ILS, VOR and NDB forms, line point lists
// with dotted and plain segments, and one element this system has already altered.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "scenery/layout.h"
#include "testkit/builder.h"

namespace {

using vek::kDottedNext;
using vek::kLastPoint;
using vek::kPlainNext;
using vek::kPlainNextAlternate;

// Airfield reference point; runway 09/27 runs east-west through it, 18/36 north-south.
constexpr double kEast = 16400.0;
constexpr double kNorth = 16500.0;

std::vector<uint8_t> ExampleScenery() {
  vek::SceneryBuilder scenery;
  scenery.Centre(kEast, kNorth);

  // Navaids. The two localisers of runway 09/27 share 110.30; the course word is three times
  // the course in degrees.
  scenery
      .Ils("110.30", kEast - 1.25, kNorth, /*course*/ 270)         // runway 09, course 090
      .Ils("110.30", kEast + 1.25, kNorth, /*course*/ 810)         // runway 27, course 270
      .Ils("111.70", kEast + 0.25, kNorth + 1.5, /*course*/ 540)   // runway 18, course 180
      .Ils("109.50", kEast + 0.25, kNorth - 1.5, /*course*/ 1035)  // runway 36, course 345
      .Vor("113.90", kEast + 2.0, kNorth + 3.0, /*range*/ 255)
      .Vor("116.40", kEast + 10.0, kNorth + 10.0, /*range*/ 255)
      .Ndb("350", kEast - 4.0, kNorth - 3.0, /*range*/ 96)
      // A tower frequency added by an earlier run: an altered navaid (the COM record form).
      .Vor("121.75", kEast + 0.5, kNorth + 0.25, /*range*/ 64)
      .Altered();

  // Polygons: grass, apron, car park and fields, with their colour bytes.
  scenery.Polygon(/*colour*/ 3, /*range*/ 128, /*length*/ 96)
      .At(kEast - 0.5, kNorth + 0.5)
      .Polygon(3, 64, 72)
      .At(kEast + 0.5, kNorth - 0.5)
      .Polygon(9, 200, 120)
      .At(kEast + 0.25, kNorth + 0.25)
      .Polygon(8, 96, 48)
      .At(kEast + 0.75, kNorth + 0.375)
      .Polygon(2, 160, 88)
      .At(kEast - 2.0, kNorth - 1.0);

  // Rivers.
  scenery.River(/*colour*/ 1, /*range*/ 96, /*length*/ 84)
      .At(kEast - 3.0, kNorth + 2.0)
      .River(9, 160, 120)
      .At(kEast + 4.0, kNorth - 2.5)
      .River(1, 40, 44)
      .At(kEast - 1.0, kNorth + 4.0);

  // Roads.
  scenery.Road(/*range*/ 128, /*length*/ 64)
      .At(kEast + 1.0, kNorth + 0.75)
      .Road(128, 80)
      .At(kEast + 3.0, kNorth + 1.0)
      .Road(64, 48)
      .At(kEast - 0.75, kNorth - 2.0);

  // Lines. The colour number is the low four bits of the colour byte (0x57 and 0x47 are colour 7).
  // A point is two signed words; the byte after point k says whether point k+1 follows and
  // whether the segment to it is dotted (0x41) or plain (0x40, 0xC0); any other byte, or the end
  // of the record, ends the list.
  scenery
      .Line(0x57, {{0, 0}, {120, 0}, {120, 80}, {200, 80}},
            {kDottedNext, kDottedNext, kDottedNext, kLastPoint})  // taxiway A centreline
      .At(kEast - 0.5, kNorth + 0.125)
      .Line(0x07, {{0, 0}, {0, 150}, {60, 150}},
            {kPlainNext, kPlainNext, kLastPoint})  // taxiway B centreline
      .At(kEast + 0.25, kNorth - 0.25)
      .Line(0x47, {{-50, -20}, {-50, 100}, {30, 100}, {30, 140}},
            {kDottedNext, kPlainNextAlternate, kDottedNext, kLastPoint})  // taxiway C
      .At(kEast + 0.625, kNorth + 0.25)
      // Runway 09/27 edges; the first record ends right after its last point.
      .Line(0x5E, {{-400, -30}, {400, -30}}, {kPlainNext})
      .At(kEast, kNorth)
      .Line(0x5E, {{-400, 30}, {400, 30}}, {kPlainNext, kLastPoint})
      .At(kEast, kNorth)
      .Line(0x02, {{0, 0}, {90, 0}, {90, 60}, {0, 60}, {0, 0}},
            {kPlainNext, kPlainNext, kPlainNext, kPlainNext, kLastPoint})  // apron boundary
      .At(kEast + 0.25, kNorth + 0.25)
      .Line(0x5C, {{-10, 0}, {10, 0}}, {kPlainNext, kLastPoint})  // holding position
      .At(kEast - 1.0, kNorth + 0.0625);

  // Runways.
  scenery.Runway(/*range*/ 255, /*length*/ 72)
      .At(kEast, kNorth)
      .Runway(255, 64)
      .At(kEast + 0.25, kNorth);

  // Mountains to the north-west and south-east.
  scenery.Mountain(/*range*/ 255, /*length*/ 112)
      .At(kEast - 12.0, kNorth + 15.0)
      .Mountain(255, 96)
      .At(kEast + 18.0, kNorth - 9.0);

  // Gates on the apron.
  scenery.Gate(/*range*/ 64, /*length*/ 48)
      .At(kEast + 0.25, kNorth + 0.3125)
      .Gate(64, 48)
      .At(kEast + 0.3125, kNorth + 0.3125)
      .Gate(64, 48)
      .At(kEast + 0.375, kNorth + 0.3125);

  // Buildings: tower, terminal, hangar and fuel station.
  scenery.Building(/*range*/ 128, /*length*/ 96)
      .At(kEast + 0.5, kNorth + 0.25)
      .Building(128, 160)
      .At(kEast + 0.375, kNorth + 0.375)
      .Building(96, 120)
      .At(kEast - 0.25, kNorth + 0.5)
      .Building(64, 56)
      .At(kEast + 0.625, kNorth + 0.5);

  return scenery.Build();
}

// A 40-byte building whose position, heading, range, scale and door colour (custom value 1)
// are written in by the "library" instruction. Patch offsets count from the start of the file:
// record byte k is file offset 2 + k.
std::vector<uint8_t> HangarObject() {
  std::vector<uint8_t> record =
      vek::ElementRecord(vek::kBuildingClass, {.range = 128, .length = 40});
  // What stays when a parameter is not set: heading 0, scale 1, door colour 5.
  record[31] = 0;
  record[32] = 0;
  record[33] = 1;
  record[34] = 0;
  record[35] = 5;
  return vek::LibraryObject(record, {
                                        {'N', 2 + 27},  // north coordinate
                                        {'E', 2 + 19},  // east coordinate
                                        {'h', 2 + 31},  // heading angle word
                                        {'r', 2 + 7},   // range word
                                        {'s', 2 + 33},  // scale word
                                        {1, 2 + 35},    // door colour, custom value 1
                                    });
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "vek-example: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek-example DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const bool ok = WriteFile(dir / "EXAMPLE.SCN", ExampleScenery()) &&
                  WriteFile(dir / "HANGAR.LIB", HangarObject());
  return ok ? 0 : 1;
}
