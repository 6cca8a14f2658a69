/*
 * Generates the benchmark's whole workload in memory: scenery files of graded size, the input
 * files that edits read, and the command items of each run. A deterministic hash supplies
 * positions, ranges and element numbers, so repeated calls build the same data. MakeScenery
 * records how many elements each class received, and BenchRuns uses those counts to name only
 * elements that exist. Every run is built by Start, then its edits, then Finish, which checks the
 * number of items.
 */
#include "testkit/workload.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "scenery/layout.h"
#include "testkit/builder.h"

namespace vek::bench {

namespace {

constexpr double kEast = 16400.0;
constexpr double kNorth = 16500.0;

// Element counts of the maximal scenery; smaller ones scale every count by tag / 64.
struct Mix {
  // The first four counts share the navaid class: 150 + 200 + 230 + 20 = 600, the most MakeScenery
  // accepts for one class. The lines reach the same limit, so neither can grow.
  int ils = 150;
  int vor = 200;
  int ndb = 230;
  int com = 20;  // navaids an earlier run altered
  int polygons = 330;
  int rivers = 160;
  int roads = 310;
  int lines = 600;
  int runways = 250;
  int mountains = 250;
  int gates = 250;
  int buildings = 250;
};

// ILS frequencies (localisers 108.10 to 111.95); the ILS runs search for these and for
// frequencies no ILS has.
constexpr std::array<const char*, 30> kIlsFrequencies = {
    "108.10", "108.30", "108.50", "108.70", "108.90", "109.10", "109.30", "109.50",
    "109.70", "109.90", "110.10", "110.30", "110.50", "110.70", "110.90", "111.10",
    "111.30", "111.50", "111.70", "111.90", "108.15", "108.35", "108.55", "108.75",
    "109.15", "109.35", "109.55", "110.15", "110.35", "111.95"};
// None of these may also stand in kIlsFrequencies, or a search meant to fail would succeed.
constexpr std::array<const char*, 8> kMissingFrequencies = {"108.05", "108.25", "109.05", "109.25",
                                                            "110.05", "110.25", "111.05", "111.25"};

// Rounds to the nearest count but never below one: 150 at tag 32 gives 75, while 20 at tag 1 gives
// 0.3125 and becomes 1. Having at least one element in each class also keeps Spread from dividing
// by zero when a class count is its modulus.
int Scaled(int count, int tag) {
  return std::max(1, static_cast<int>(std::lround(count * tag / 64.0)));
}

// Deterministic spread of positions and values.
int Spread(int i, int salt, int modulus) {
  // Unsigned arithmetic wraps by definition, so i, salt and modulus alone fix the result, from 0
  // to modulus - 1. Another salt gives an unrelated series for the same i. Changing a constant or
  // a salt changes the generated files, and with them what is measured.
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(salt) * 40503u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return static_cast<int>(x % static_cast<uint32_t>(modulus));
}

// Spread gives 0 to 39999, so positions run from 20 below the centre to 19.999 above it, in steps
// of 0.001.
double EastOf(int i, int salt) { return kEast - 20.0 + Spread(i, salt, 40000) / 1000.0; }
// NorthOf hashes with salt + 1, so callers can pass both functions the same salt without putting
// the elements on a diagonal.
double NorthOf(int i, int salt) { return kNorth - 20.0 + Spread(i, salt + 1, 40000) / 1000.0; }
// Gives 16 to 255, so the high byte of the range word is always 0.
int16_t RangeOf(int i, int salt) { return static_cast<int16_t>(16 + Spread(i, salt, 240)); }

// A record of ten bytes: record start, length, four filler bytes, range word and type byte.
// The report reads the rest of its window from the records after it.
std::vector<uint8_t> ShortRecord(int16_t range, uint8_t type) {
  std::vector<uint8_t> bytes(10);
  // The filler goes in first and the fixed fields overwrite it, which leaves it only in bytes 3 to
  // 6.
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = RecordFillerByte(k);
  bytes[0] = kRecordStart;
  bytes[1] = 10;
  bytes[2] = 0;
  bytes[7] = static_cast<uint8_t>(range & 0xFF);
  bytes[8] = static_cast<uint8_t>((range >> 8) & 0xFF);
  bytes[9] = type;
  return bytes;
}

// "1ab.cd": VOR frequencies 108.00 to 117.95, COM and ATIS 118.00 to 135.95.
std::string Frequency(int ab, int cd) {
  // The remainders keep both parts at two digits. VorFrequency(13) takes 8 + 3 = 11 and 65, giving
  // "111.65"; ComFrequency(7) takes 25 and 175 % 100 = 75, giving "125.75". VOR values repeat
  // after 20 numbers and COM values after 36.
  char text[16];
  std::snprintf(text, sizeof text, "1%02d.%02d", ab % 100, cd % 100);
  return text;
}
std::string VorFrequency(int n) { return Frequency(8 + n % 10, n * 5); }
std::string ComFrequency(int n) { return Frequency(18 + n % 18, n * 25); }

// Collects the words of one command file in order, an instruction and each of its arguments being
// separate items. The name serves only the error message.
class Items {
 public:
  explicit Items(std::string name) : name_(std::move(name)) {}
  Items& Add(std::initializer_list<std::string> items) {
    for (const std::string& item : items) items_.push_back(item);
    return *this;
  }
  Items& Add(const std::string& item) {
    items_.push_back(item);
    return *this;
  }
  // Moves the list out, so the object is spent afterwards. Going over the limit throws while the
  // workload is being built, before a useless run could be timed.
  std::vector<std::string> Take() {
    // 499 instruction items before END at most, or no instruction runs at all.
    if (items_.size() > 499) {
      throw std::runtime_error(name_ + ": " + std::to_string(items_.size()) + " items");
    }
    return std::move(items_);
  }

 private:
  std::string name_;
  std::vector<std::string> items_;
};

std::string SceneryName(int tag) {
  char text[16];
  std::snprintf(text, sizeof text, "S%02d.SCN", tag);
  return text;
}

std::string Number(int n) { return std::to_string(n); }

// Opens a run with the input and output names and the report switches. Edits follow, and Finish
// must close the list; the frame takes 6 items with its "save", or 7 with diagnose.
Items Start(const std::string& name, int tag, bool diagnose) {
  Items items(name);
  items.Add({"input", SceneryName(tag), "output", name + ".SCN"});
  if (diagnose) items.Add("diagnose");
  items.Add("report");
  return items;
}

// Empties items through Take, so the caller must not add to them or finish them again.
BenchRun Finish(const std::string& name, Group group, int tag, const std::string& unit,
                Items& items) {
  items.Add("save");
  return {name, group, tag, unit, items.Take()};
}

// Day, dusk and night colours that differ from the selected colour.
void ColourTriple(Items& items, int c) {
  // The offsets 4, 9 and 2 are distinct and none is a multiple of 16, so the three colours differ
  // from c and from each other: c = 14 gives 2, 7 and 0.
  items.Add({"color", Number((c + 4) % 16), Number((c + 9) % 16), Number((c + 2) % 16)});
}

// Adds n edits of four items each, stepping through the classes in turn. Element numbers count
// from 1 up to the class count in s, so s must be the scenery the run loads. The new ranges run
// from -20 to 379, negative ones included.
void Setranges(Items& items, const Scenery& s, int n, int salt) {
  for (int k = 0; k < n; ++k) {
    int cls = 1 + (k + salt) % kClassCount;
    int number = 1 + Spread(k, salt + cls, s.counts[static_cast<size_t>(cls)]);
    items.Add({"setrange", Number(cls), Number(number), Number(Spread(k, salt + 7, 400) - 20)});
  }
}

// Costs 5 items for a COM, 11 for an ATIS and 3 for a VOR or NDB; move adds 3 more to each of the
// last two by shifting the position first. Callers choose their counts to fit the limit in Items.
void Radios(Items& items, int com, int atis, int vor, int ndb, bool move) {
  for (int k = 0; k < com; ++k) {
    items.Add({"freq", ComFrequency(k), "msg1", k % 2 ? "Tower" : "Ground", "com"});
  }
  for (int k = 0; k < atis; ++k) {
    items.Add({"freq", ComFrequency(k + 3), "id", std::string(1, static_cast<char>('A' + k % 26)),
               "msg1", "Wind 270 at 10", "msg2", "QNH 1013", "msg3", "Runway 27 in use", "atis"});
  }
  for (int k = 0; k < vor; ++k) {
    if (move) items.Add({"rel", Number(Spread(k, 31, 360)), "0.5"});
    items.Add({"freq", VorFrequency(k), "vor"});
  }
  for (int k = 0; k < ndb; ++k) {
    if (move) items.Add({"rel", Number(Spread(k, 37, 360)), "0.5"});
    items.Add({"freq", Number(200 + Spread(k, 41, 800)), "ndb"});
  }
}

}  // namespace

// Builds one scenery and its class counts together. Each count must match the records added for
// that class, since the runs pick element numbers from it.
Scenery MakeScenery(int tag) {
  const Mix base;
  Mix m;
  m.ils = Scaled(base.ils, tag);
  m.vor = Scaled(base.vor, tag);
  m.ndb = Scaled(base.ndb, tag);
  m.com = Scaled(base.com, tag);
  m.polygons = Scaled(base.polygons, tag);
  m.rivers = Scaled(base.rivers, tag);
  m.roads = Scaled(base.roads, tag);
  m.lines = Scaled(base.lines, tag);
  m.runways = Scaled(base.runways, tag);
  m.mountains = Scaled(base.mountains, tag);
  m.gates = Scaled(base.gates, tag);
  m.buildings = Scaled(base.buildings, tag);

  SceneryBuilder b;
  b.Centre(kEast, kNorth);
  Scenery s;
  s.tag = tag;
  s.name = SceneryName(tag);

  // Navaids: ILS, VOR, NDB and altered COM records interleaved, as a designer's file grows.
  std::array<int, 4> left = {m.ils, m.vor, m.ndb, m.com};
  std::array<int, 4> made = {0, 0, 0, 0};
  const int navaids = m.ils + m.vor + m.ndb + m.com;
  for (int i = 0; i < navaids; ++i) {
    // Takes the kinds in turn and passes over those used up. The search ends because the sum of
    // left is navaids - i, which is above zero inside the loop.
    size_t kind = static_cast<size_t>(i) % 4;
    while (left[kind] == 0) kind = (kind + 1) % 4;
    // n numbers the elements within one kind and walks its frequencies in order, while i, the
    // place among all navaids, feeds the spread.
    const int n = made[kind]++;
    --left[kind];
    switch (kind) {
      case 0:
        b.Ils(kIlsFrequencies[static_cast<size_t>(n) % kIlsFrequencies.size()], EastOf(i, 1),
              NorthOf(i, 1), static_cast<int16_t>(Spread(i, 2, 1080)), RangeOf(i, 3));
        break;
      case 1:
        b.Vor(VorFrequency(n), EastOf(i, 4), NorthOf(i, 4), RangeOf(i, 5));
        break;
      case 2:
        b.Ndb(Number(200 + Spread(i, 6, 800)), EastOf(i, 7), NorthOf(i, 7), RangeOf(i, 8));
        break;
      default:
        // An altered COM is a VOR record with a COM frequency, marked by Altered().
        b.Vor(ComFrequency(n), EastOf(i, 9), NorthOf(i, 9), RangeOf(i, 10)).Altered();
    }
  }
  s.counts[kNavaidClass] = navaids;

  // Polygons and rivers of all sixteen colours; the high nibble of the colour byte varies.
  for (int i = 0; i < m.polygons; ++i) {
    // The low nibble walks through the colours, the high one is 0 to 3. Every tenth polygon is
    // built with 36 instead of 28.
    const uint8_t colour = static_cast<uint8_t>((Spread(i, 11, 4) << 4) | (i % 16));
    b.Polygon(colour, RangeOf(i, 12), i % 10 == 9 ? 36 : 28).At(EastOf(i, 13), NorthOf(i, 13));
  }
  s.counts[kPolygonClass] = m.polygons;
  for (int i = 0; i < m.rivers; ++i) {
    // The high nibble is set for i from 0 to 15 and next from 256, so among the 160 rivers of tag
    // 64 only the first sixteen have it.
    const uint8_t colour = static_cast<uint8_t>(((i / 16) % 16 == 0 ? 0x10 : 0x00) | (i % 16));
    b.River(colour, RangeOf(i, 14), 28).At(EastOf(i, 15), NorthOf(i, 15));
  }
  s.counts[kRiverClass] = m.rivers;

  // Roads, runways, mountains, gates and buildings: some full records, most of them short.
  for (int i = 0; i < m.roads; ++i) {
    // One road in three is a full record: 104 of the 310 at tag 64. The ten-byte ones keep the
    // class count high while adding little to the file.
    if (i % 3 == 0) {
      b.Road(RangeOf(i, 16)).At(EastOf(i, 17), NorthOf(i, 17));
    } else {
      b.Raw(kRoadClass, ShortRecord(RangeOf(i, 16), 1));
    }
  }
  s.counts[kRoadClass] = m.roads;

  // Lines: two or three points, dotted and plain segments, a few already altered.
  for (int i = 0; i < m.lines; ++i) {
    const uint8_t colour = static_cast<uint8_t>((i % 3 == 0 ? 0x50 : 0x00) | (i % 16));
    const int16_t x = static_cast<int16_t>(Spread(i, 18, 600) - 300);
    const int16_t y = static_cast<int16_t>(Spread(i, 19, 600) - 300);
    const uint8_t flag = i % 4 == 1 ? kPlainNext : kDottedNext;
    // Each segment needs its own flag, so three points go with two flags and two points with one.
    if (i % 10 == 7) {
      b.Line(colour, {{0, 0}, {x, 0}, {x, y}}, {flag, kPlainNextAlternate}, RangeOf(i, 20));
    } else {
      b.Line(colour, {{0, 0}, {x, y}}, {flag}, RangeOf(i, 20));
    }
    b.At(EastOf(i, 21), NorthOf(i, 21));
    // Altered() has to follow the line it marks; at tag 64 this makes 12 of 600.
    if (i % 50 == 49) b.Altered();
  }
  s.counts[kLineClass] = m.lines;

  const struct {
    int cls;
    int count;
  } rest[] = {{kRunwayClass, m.runways},
              {kMountainClass, m.mountains},
              {kGateClass, m.gates},
              {kBuildingClass, m.buildings}};
  for (const auto& [cls, count] : rest) {
    for (int i = 0; i < count; ++i) {
      if (i % 10 == 0) {
        // The class number is part of the salts, so the four classes do not share one set of
        // ranges and positions.
        b.Element(cls, {.range = RangeOf(i, 22 + cls),
                        .east = EastOf(i, 23 + cls),
                        .north = NorthOf(i, 23 + cls)});
      } else {
        b.Raw(cls, ShortRecord(RangeOf(i, 22 + cls), static_cast<uint8_t>(cls)));
      }
    }
    s.counts[static_cast<size_t>(cls)] = count;
  }

  s.bytes = b.Build();
  // The builder lays out any size; a scenery file addresses 65,535 bytes at most.
  if (s.bytes.size() > kMaximumFileLength) {
    throw std::runtime_error(s.name + " has " + std::to_string(s.bytes.size()) + " bytes");
  }
  // Classes count from 1, so counts[0] stays out of the sum. Exactly 600 in a class still passes;
  // the counts in Mix add up to 3,000 elements.
  for (int cls = 1; cls <= kClassCount; ++cls) {
    if (s.counts[static_cast<size_t>(cls)] > 600) throw std::runtime_error(s.name + ": class full");
    s.elements += s.counts[static_cast<size_t>(cls)];
  }
  return s;
}

std::vector<InputFile> InputFiles() {
  std::vector<InputFile> files;
  // A hangar whose position, heading, range, scale and door colour are written in on placement.
  std::vector<uint8_t> record = ElementRecord(kBuildingClass, {.range = 128, .length = 40});
  record[31] = 0;
  record[32] = 0;
  record[33] = 1;
  record[34] = 0;
  record[35] = 5;
  // Each pair gives a record index plus 2: 's' at 2 + 33 points at the 1 stored in record[33].
  // Moving a field in the record means changing its pair as well.
  files.push_back({"HANGAR.LIB", LibraryObject(record, {{'N', 2 + 27},
                                                        {'E', 2 + 19},
                                                        {'h', 2 + 31},
                                                        {'r', 2 + 7},
                                                        {'s', 2 + 33},
                                                        {1, 2 + 35}})});
  // Export files of an earlier run, one element each, of every class.
  for (int k = 0; k < 40; ++k) {
    // The KIMPORT run works out the class of each file with this same formula, so the two must
    // change together, as must the number of files, 40.
    const int cls = 1 + k % kClassCount;
    char name[32];
    std::snprintf(name, sizeof name, "%s\\I%03d.BIN", kTransferDirectory, k + 1);
    files.push_back({name, ElementRecord(cls, {.range = RangeOf(k, 50),
                                               .east = EastOf(k, 51),
                                               .north = NorthOf(k, 51),
                                               .colour = static_cast<uint8_t>(k % 16),
                                               .length = static_cast<size_t>(30 + k % 20)})});
  }
  return files;
}

// Lists the report runs of each size first, then BASE, the heavy runs and the runs of a single
// kind, all on the kHeavyTag scenery.
std::vector<BenchRun> BenchRuns() {
  std::vector<BenchRun> runs;
  for (int tag : kSizeTags) {
    char name[8];
    std::snprintf(name, sizeof name, "R%02d", tag);
    Items items = Start(name, tag, true);
    runs.push_back(Finish(name, Group::kReport, tag, "elements", items));
  }
  // Built here only for its class counts; the runs themselves name the file by its tag.
  const Scenery s = MakeScenery(kHeavyTag);
  const int t = kHeavyTag;
  {
    // No edits at all: load, report and save, the cost the kind runs are measured against.
    Items items = Start("BASE", t, false);
    runs.push_back(Finish("BASE", Group::kBase, t, "elements", items));
  }

  // Heavy runs: each a full command file of edits; together they use every instruction kind.
  {
    Items items = Start("HEAVY1", t, true);
    for (int c = 0; c < 8; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("line");
    }
    items.Add({"dots", "6"});
    for (int c = 8; c < 16; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("taxi");
    }
    for (int c = 0; c < 8; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("poly");
    }
    items.Add({"find", "range", "100", "river"});
    items.Add({"patch", "9", "3", "patch", "12", "1"});
    runs.push_back(Finish("HEAVY1", Group::kHeavy, t, "bodies", items));
  }
  {
    Items items = Start("HEAVY2", t, true);
    // 105 edits make 420 items. With 32 for the exports, 32 for the imports and sizes, and 7 for
    // the frame, the run has 491 of the 499 allowed.
    Setranges(items, s, 105, 1);
    for (int k = 1; k <= 8; ++k) {
      const int cls = 1 + (k * 2) % kClassCount;
      const std::string file = std::string(kTransferDirectory) + "\\H00" + Number(k) + ".BIN";
      items.Add({"export", file, Number(cls),
                 Number(1 + Spread(k, 60, s.counts[static_cast<size_t>(cls)]))});
    }
    for (int k = 1; k <= 8; ++k) {
      // Repeats the class and file name of the export loop, which therefore has to come first. One
      // digit after "H00" is enough while k stays below 10.
      const int cls = 1 + (k * 2) % kClassCount;
      if (k % 2 == 0) items.Add({"size", "200"});
      items.Add(
          {"import", std::string(kTransferDirectory) + "\\H00" + Number(k) + ".BIN", Number(cls)});
    }
    runs.push_back(Finish("HEAVY2", Group::kHeavy, t, "bodies", items));
  }
  {
    Items items = Start("HEAVY3", t, true);
    // 122 * 4 + 7 = 495 items; 124 edits would be too many.
    Setranges(items, s, 122, 2);
    runs.push_back(Finish("HEAVY3", Group::kHeavy, t, "bodies", items));
  }
  {
    Items items = Start("HEAVY4", t, true);
    Radios(items, 20, 10, 20, 20, true);
    runs.push_back(Finish("HEAVY4", Group::kHeavy, t, "bodies", items));
  }
  {
    Items items = Start("HEAVY5", t, true);
    for (int k = 0; k < 30; ++k) {
      // Every third search asks for a missing frequency, and only the other twenty are followed by
      // a library object. The index k reaches 29, the last entry of the table.
      items.Add({"guils", k % 3 == 2 ? kMissingFrequencies[static_cast<size_t>(k) % 8]
                                     : kIlsFrequencies[static_cast<size_t>(k)]});
      if (k % 3 != 2) items.Add({"lib", "HANGAR.LIB"});
    }
    for (int k = 0; k < 30; ++k) {
      items.Add({"rel", Number(Spread(k, 70, 360)), "0.25", "hdg", Number(Spread(k, 71, 360)),
                 "lib", "HANGAR.LIB"});
    }
    runs.push_back(Finish("HEAVY5", Group::kHeavy, t, "bodies", items));
  }

  // One edit kind per run, as many as a command file and the store hold; the time above the
  // BASE run, divided by the count, is the cost of one edit.
  auto kind = [&](const std::string& name, const std::string& unit, auto&& body) {
    // Diagnose is off as in BASE, so the difference in time comes from the edits alone.
    Items items = Start(name, t, false);
    body(items);
    runs.push_back(Finish(name, Group::kKind, t, unit, items));
  };
  kind("KLINE", "bodies", [](Items& items) {
    for (int c = 0; c < 16; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("line");
    }
  });
  kind("KTAXI", "bodies", [](Items& items) {
    for (int c = 0; c < 16; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("taxi");
    }
  });
  kind("KPOLY", "bodies", [](Items& items) {
    for (int c = 0; c < 16; ++c) {
      items.Add({"find", "color", Number(c)});
      ColourTriple(items, c);
      items.Add("poly");
    }
  });
  kind("KRIVER", "bodies", [](Items& items) { items.Add({"find", "range", "-1", "river"}); });
  kind("KPATCH", "bodies", [](Items& items) {
    for (int c = 0; c < 16; ++c) items.Add({"patch", Number(c), Number((c + 5) % 16)});
  });
  kind("KRANGE", "bodies", [&](Items& items) { Setranges(items, s, 122, 3); });
  kind("KEXPORT", "files", [&](Items& items) {
    // 120 exports of 4 items make 480, and 486 with the frame.
    for (int k = 1; k <= 120; ++k) {
      const int cls = 1 + k % kClassCount;
      char file[32];
      std::snprintf(file, sizeof file, "%s\\E%03d.BIN", kTransferDirectory, k);
      items.Add({"export", file, Number(cls),
                 Number(1 + Spread(k, 80, s.counts[static_cast<size_t>(cls)]))});
    }
  });
  kind("KIMPORT", "bodies", [](Items& items) {
    // The 40 input files are gone through four times, each with the class it was written for.
    for (int k = 0; k < 160; ++k) {
      char file[32];
      std::snprintf(file, sizeof file, "%s\\I%03d.BIN", kTransferDirectory, k % 40 + 1);
      items.Add({"import", file, Number(1 + (k % 40) % kClassCount)});
    }
  });
  kind("KCOM", "bodies", [](Items& items) { Radios(items, 90, 0, 0, 0, false); });
  // 44 * 11 + 6 = 490 items; one more ATIS would make 501 and Take would throw.
  kind("KATIS", "bodies", [](Items& items) { Radios(items, 0, 44, 0, 0, false); });
  kind("KVOR", "bodies", [](Items& items) { Radios(items, 0, 0, 160, 0, false); });
  kind("KNDB", "bodies", [](Items& items) { Radios(items, 0, 0, 0, 160, false); });
  kind("KILS", "searches", [](Items& items) {
    for (int k = 0; k < 240; ++k) {
      // One search in three uses a frequency from the ILS table, 80 of the 240; k / 3 walks that
      // table without gaps. The other 160 are for missing ones.
      items.Add({"guils", k % 3 == 0 ? kIlsFrequencies[static_cast<size_t>(k / 3) % 30]
                                     : kMissingFrequencies[static_cast<size_t>(k) % 8]});
    }
  });
  kind("KLIB", "bodies", [](Items& items) {
    for (int k = 0; k < 120; ++k) {
      items.Add({"hdg", Number(Spread(k, 90, 360)), "lib", "HANGAR.LIB"});
    }
  });
  return runs;
}

const char* GroupName(Group group) {
  // Without a default case the compiler can warn about a group added later; the empty text after
  // the switch covers a value outside the enumeration.
  switch (group) {
    case Group::kReport:
      return "report";
    case Group::kBase:
      return "base";
    case Group::kHeavy:
      return "heavy";
    case Group::kKind:
      return "kind";
  }
  return "";
}

}  // namespace vek::bench
