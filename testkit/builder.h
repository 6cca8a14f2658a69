// Builds scenery files and library object files from readable descriptions, for tests, the
// example and benchmark generators and fuzz seeds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "scenery/blocks.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"

namespace vek {

// Bytes no field claims, so that a test can tell copied filler from rewritten fields. Neither
// pattern can form the altered marker, a record start or a line point flag.
constexpr uint8_t HeaderFillerByte(size_t offset) {
  return static_cast<uint8_t>(0x80 + offset % 32);
}
constexpr uint8_t RecordFillerByte(size_t offset) {
  return static_cast<uint8_t>(0xA0 + offset % 16);
}

struct ElementSpec {
  int16_t range = 128;
  std::optional<double> east{};  // unset: the scenery centre
  std::optional<double> north{};
  uint8_t colour = 0;  // written for polygons, rivers and lines only
  uint8_t type = 0;
  size_t length = 0;  // total record length; never shorter than the fields it holds
};

// One record of class cls on its own, for library and export files; an unset position is
// 16384. Lines carry no points in this form.
std::vector<uint8_t> ElementRecord(int cls, const ElementSpec& element);

struct PatchEntry {
  uint8_t code;
  int16_t offset;  // file offset, so 2 + k addresses byte k of the record
};

// A library object file: the patch table offset L = record length + 2, the record, the entries
// and the end code 255.
std::vector<uint8_t> LibraryObject(const std::vector<uint8_t>& record,
                                   const std::vector<PatchEntry>& patches);

// Elements go to the end of their class's chain in the order they are added; Build lays out the
// header, the nine chains and their terminators and fills in the size word and chain offsets.
class SceneryBuilder {
 public:
  SceneryBuilder& Centre(double east, double north);
  // At least kMinimumHeaderLength (smaller values are raised); the default is 50.
  SceneryBuilder& HeaderLength(size_t length);
  // Overwrites header bytes after Build has filled the header; bytes past the header are dropped.
  SceneryBuilder& HeaderBytes(size_t offset, std::vector<uint8_t> bytes);

  SceneryBuilder& Element(int cls, const ElementSpec& element);
  SceneryBuilder& Polygon(uint8_t colour, int16_t range = 128, size_t length = 0);
  SceneryBuilder& River(uint8_t colour, int16_t range = 128, size_t length = 0);
  SceneryBuilder& Road(int16_t range = 128, size_t length = 0);
  SceneryBuilder& Runway(int16_t range = 128, size_t length = 0);
  SceneryBuilder& Mountain(int16_t range = 128, size_t length = 0);
  SceneryBuilder& Gate(int16_t range = 128, size_t length = 0);
  SceneryBuilder& Building(int16_t range = 128, size_t length = 0);
  // Point k at 26 + 5k; flags[k], when given, is the byte after point k (at 30 + 5k). Points
  // before the last without a flag get kPlainNext; with as many flags as points the last flag
  // follows the last point, otherwise the record ends after it.
  SceneryBuilder& Line(uint8_t colour, std::vector<LinePoint> points, std::vector<uint8_t> flags,
                       int16_t range = 128);
  // The 24-byte ILS form; frequency as "1ab.cd".
  SceneryBuilder& Ils(std::string_view frequency, double east, double north, int16_t course,
                      int16_t range = 128);
  // The 20-byte VOR (type 29) and NDB (type 5) forms, positions cut to whole units; the NDB
  // frequency is given in kilohertz ("350").
  SceneryBuilder& Vor(std::string_view frequency, double east, double north, int16_t range = 128);
  SceneryBuilder& Ndb(std::string_view kilohertz, double east, double north, int16_t range = 128);
  // Any bytes as a record of class cls, for damaged files; At and Altered leave it alone.
  SceneryBuilder& Raw(int cls, std::vector<uint8_t> bytes);

  // Modifiers of the element added last.
  SceneryBuilder& At(double east, double north);
  // The form this system leaves behind: the marker 0B 05 00 58 58 at 23 and the old bytes from
  // 23 on after it. A navaid becomes a COM record (integer words at 3 and 5, frequency at 31);
  // a gate becomes a polygon copy (position at 11 and 19, colour at 31), as "patch" makes them.
  SceneryBuilder& Altered();

  // Damage, applied last by Build.
  SceneryBuilder& ChainOffset(int cls, uint16_t offset);
  SceneryBuilder& Trailing(std::vector<uint8_t> bytes);
  SceneryBuilder& Truncate(size_t length);

  // The size word is the offset after chain 9's terminator (the file length without Trailing).
  std::vector<uint8_t> Build() const;

 private:
  enum class Form { kElement, kLine, kIls, kBeacon, kRaw };
  struct Pending {
    int cls = 0;
    Form form = Form::kElement;
    ElementSpec element{};
    std::array<uint8_t, 2> frequency{};
    int16_t course = 0;
    std::vector<LinePoint> points{};
    std::vector<uint8_t> flags{};
    std::vector<uint8_t> raw{};
    bool altered = false;
  };

  SceneryBuilder& Add(Pending pending);
  std::vector<uint8_t> Render(const Pending& pending) const;

  double centreEast_ = 16384.0;
  double centreNorth_ = 16384.0;
  size_t headerLength_ = 50;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> headerPatches_;
  std::vector<Pending> elements_;
  std::vector<std::pair<int, uint16_t>> chainOffsets_;
  std::vector<uint8_t> trailing_;
  std::optional<size_t> truncate_;
};

// A scenery with an element of every class, a dotted line and an ILS: the source of the tests
// and fuzz targets whose input is not the scenery itself.
const std::vector<uint8_t>& SmallScenery();

}  // namespace vek
