#include "tools/map_read.h"

#include <cmath>
#include <optional>

#include "base/fatal.h"
#include "scenery/blocks.h"
#include "scenery/encoding.h"
#include "scenery/navaid.h"
#include "scenery/walk.h"

namespace vek::maps {

namespace {

std::string FileMessage(FileError error) { return FailureText(FailureFor(error)); }

void DescribeNavaid(Element& e, std::span<const uint8_t> window) {
  const NavaidKind kind = KindOfNavaid(window, static_cast<size_t>(e.length));
  if (kind == NavaidKind::kOther) return;
  const size_t at = FrequencyOffset(kind);
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an overlapping copy.
  e.radio = KindName(kind);
  e.radio += ' ';
  if (kind == NavaidKind::kNdb) {
    e.radio += '(';
    e.radio += NdbFrequency(window[at], window[at + 1]);
    e.radio += ')';
  } else {
    e.radio += FrequencyDisplay(window[at], window[at + 1]);
  }
  if (kind == NavaidKind::kIls) {
    e.ils = true;
    e.course = std::fmod(std::fmod(IlsCourse(window), 360.0) + 360.0, 360.0);
  }
}

// The walk: every element with its position, colour and radio as the report reads them.
std::string WalkScenery(File& file, Scenery& scenery) {
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(file, header)) return DamageMessage(damage);
  scenery.centreEast = DecodeCoordinate(header.eastBytes());
  scenery.centreNorth = DecodeCoordinate(header.northBytes());

  class Collect : public ChainVisitor {
   public:
    explicit Collect(Scenery& s) : scenery_(s) {}
    FileError Element(const WalkedRecord& record) override {
      maps::Element e;
      e.cls = record.cls;
      e.number = record.number;
      scenery_.counts[static_cast<size_t>(record.cls)] = record.number;
      e.view = DescribeElement(record.cls, record.window);
      e.length = record.length;
      e.position = record.position;
      e.colour = e.view.color;
      if (record.cls == kNavaidClass) DescribeNavaid(e, record.window);
      scenery_.elements.push_back(std::move(e));
      return FileError::kNone;
    }

   private:
    Scenery& scenery_;
  } collect(scenery);
  if (SceneryDamage damage = WalkChains(file, header, collect)) return DamageMessage(damage);
  return {};
}

// The colours of an element this system recoloured: the day, dusk and night colours of its
// colour block, or the colour of a polygon copy that "patch" added to the gates.
void ReadAlteredColours(Element& e) {
  if (!e.view.altered) return;
  e.colour = -1;
  if (const std::optional<TimeOfDayColours> block = ReadColourBlock(e.cls, e.bytes)) {
    e.colour = ColourNumber(block->day);
    e.dusk = ColourNumber(block->dusk);
    e.night = ColourNumber(block->night);
  } else if (e.cls == kGateClass) {
    if (const std::optional<uint8_t> colour = PatchCopyColour(e.bytes)) {
      e.colour = ColourNumber(*colour);
    }
  }
}

// The bytes of every element the walk found, for pairing by content and for the colours of the
// elements this system altered.
std::string ReadRecords(File& file, Scenery& scenery) {
  for (Element& e : scenery.elements) {
    e.bytes.resize(static_cast<size_t>(e.length));
    if (FileError err = ReadZeroFilled(file, e.position, e.bytes); err != FileError::kNone) {
      return FileMessage(err);
    }
    ReadAlteredColours(e);
  }
  return {};
}

}  // namespace

std::string ReadScenery(File& file, Scenery& scenery) {
  std::string message = WalkScenery(file, scenery);
  return message.empty() ? ReadRecords(file, scenery) : message;
}

}  // namespace vek::maps
