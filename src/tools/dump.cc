#include "tools/dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/span_file.h"
#include "scenery/blocks.h"
#include "scenery/colours.h"
#include "scenery/encoding.h"
#include "scenery/navaid.h"
#include "scenery/records.h"
#include "scenery/walk.h"

namespace vek {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A field of a record as the text shows it ("range 128") and as JSON has it ("range": 128).
struct Field {
  std::string key;
  std::string text;  // empty: the key alone says it
  std::string json;
};

std::string Label4(uint32_t offset) {
  std::string label = "0000:";
  for (int i = 3; i >= 0; --i, offset >>= 4)
    label[static_cast<size_t>(i)] = kHexDigits[offset & 15];
  return label;
}

std::string HexString(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) text += HexByte(b);
  return text;
}

// Bytes in lines of 16 pairs, each led by the offset of its first byte from base.
void HexLines(std::string& out, std::string_view indent, std::span<const uint8_t> bytes,
              uint32_t base) {
  for (size_t at = 0; at < bytes.size(); at += 16) {
    out += indent;
    out += Label4(base + static_cast<uint32_t>(at));
    for (size_t k = at; k < std::min(bytes.size(), at + 16); ++k) {
      out += ' ';
      out += HexByte(bytes[k]);
    }
    out += '\n';
  }
}

std::string ClassName(int cls) {
  std::string_view label = kClassLayouts[static_cast<size_t>(cls)].label;
  return std::string(label.substr(0, label.find(' ')));
}

std::string Coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// The shortest text that reads back as the same double.
std::string JsonNumber(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("\"").append(text).append("\"");
  return quoted;
}

std::string ColourText(uint8_t value) {
  std::string text = std::to_string(value);
  if (value < kColourRows) text += " (" + std::string(kInitialColourTable[value].name) + ")";
  return text;
}

void AddColour(std::vector<Field>& fields, std::string key, uint8_t value) {
  fields.push_back({std::move(key), ColourText(value), std::to_string(value)});
}

// The time-of-day colours of the block this system wrote in place of a colour command, or the
// colour of a polygon copy "patch" added to the gates.
void AddAlteredColours(std::vector<Field>& fields, int cls, std::span<const uint8_t> r) {
  if (const std::optional<TimeOfDayColours> block = ReadColourBlock(cls, r)) {
    AddColour(fields, "day", block->day);
    AddColour(fields, "dusk", block->dusk);
    AddColour(fields, "night", block->night);
  } else if (cls == kGateClass) {
    if (const std::optional<uint8_t> colour = PatchCopyColour(r)) {
      AddColour(fields, "colour", ColourNumber(*colour));
    }
  }
}

void AddFrequency(std::vector<Field>& fields, std::span<const uint8_t> r, size_t at) {
  if (r.size() < at + 2) return;
  const std::string display = FrequencyDisplay(r[at], r[at + 1]);  // "(118.10)"
  const std::string digits = display.substr(1, display.size() - 2);
  fields.push_back({"frequency", digits, Quoted(digits)});
}

void AddNavaid(std::vector<Field>& fields, std::span<const uint8_t> r) {
  const NavaidKind kind = KindOfNavaid(r, r.size());
  if (kind == NavaidKind::kOther) return;
  const std::string_view name = KindName(kind);
  fields.push_back({"kind", std::string(name), Quoted(name)});
  const size_t at = FrequencyOffset(kind);
  if (kind == NavaidKind::kNdb) {
    const std::string khz = NdbFrequency(r[at], r[at + 1]);
    fields.push_back({"frequency", khz + " kHz", Quoted(khz)});
    return;
  }
  AddFrequency(fields, r, at);
  if (kind == NavaidKind::kIls) {
    // As the ILS search takes it: to the nearest degree.
    const double course = std::nearbyint(IlsCourse(r));
    fields.push_back({"course", JsonNumber(course), JsonNumber(course)});
  }
}

// A line's points as "taxi" follows them: point k at 26 + 5k while the byte after the point
// before says another follows.
void AddPoints(std::vector<Field>& fields, std::span<const uint8_t> r) {
  if (r.size() < PointOffset(0) + kPointLength) return;
  int points = 1;
  int dotted = 0;
  for (size_t k = 0; PointOffset(k) + kPointLength < r.size(); ++k) {
    const uint8_t flag = r[PointOffset(k) + kPointLength];
    if (!AnotherPointFollows(flag) || PointOffset(k + 1) + kPointLength > r.size()) break;
    ++points;
    if (flag == kDottedNext) ++dotted;
  }
  fields.push_back({"points", std::to_string(points), std::to_string(points)});
  fields.push_back({"dotted", std::to_string(dotted), std::to_string(dotted)});
}

// The fields the report and the format description know, each only when the record holds all
// of its bytes.
std::vector<Field> RecordFields(int cls, std::span<const uint8_t> r) {
  std::vector<Field> fields;
  fields.push_back({"length", std::to_string(r.size()), std::to_string(r.size())});
  if (r.size() >= kRangeOffset + 2) {
    const std::string range = std::to_string(ReadSignedWord(r, kRangeOffset));
    fields.push_back({"range", range, range});
  }
  if (r.size() > kTypeOffset) {
    const std::string type = std::to_string(r[kTypeOffset]);
    fields.push_back({"type", type, type});
  }
  const bool altered = IsAltered(r);
  // Shown in the text only when set; JSON always has it.
  fields.push_back({"altered", "", altered ? "true" : "false"});

  if (cls == kNavaidClass) AddNavaid(fields, r);
  const ClassLayout& layout = kClassLayouts[static_cast<size_t>(cls)];
  if (altered) {
    AddAlteredColours(fields, cls, r);
  } else if (layout.colourOffset >= 0 && r.size() > static_cast<size_t>(layout.colourOffset)) {
    AddColour(fields, "colour", ColourNumber(r[static_cast<size_t>(layout.colourOffset)]));
  }
  if (cls == kLineClass && !altered) AddPoints(fields, r);

  // The position as the report reads it, from a copy that holds nothing past the record.
  std::array<uint8_t, 64> window{};
  std::copy_n(r.begin(), std::min(r.size(), window.size()), window.begin());
  const ElementView view = DescribeElement(cls, window);
  if (r.size() >= PositionEnd(cls, altered)) {
    fields.push_back({"east", Coordinate(view.east), JsonNumber(view.east)});
    fields.push_back({"north", Coordinate(view.north), JsonNumber(view.north)});
  }
  return fields;
}

std::string ElementLine(const DumpedRecord& record, bool offsets) {
  std::string line = "element " + ClassName(record.cls) + " [" + std::to_string(record.cls) +
                     "] #" + std::to_string(record.number);
  if (offsets) line += "  at " + std::to_string(record.position);
  for (const Field& f : RecordFields(record.cls, record.bytes)) {
    if (f.json == "false") continue;
    line += "  ";
    line += f.key == "kind" ? f.text : f.key;
    if (!f.text.empty() && f.key != "kind") line += " " + f.text;
  }
  return line;
}

class Collector : public ChainVisitor {
 public:
  Collector(std::span<const uint8_t> bytes, DumpedScenery& scenery)
      : bytes_(bytes), scenery_(scenery) {}
  FileError Element(const WalkedRecord& r) override {
    const auto from = bytes_.begin() + r.position;
    scenery_.chains[static_cast<size_t>(r.cls)].records.push_back(
        {r.cls, r.number, r.position, std::vector<uint8_t>(from, from + r.length)});
    return FileError::kNone;
  }
  void ChainEnd(int cls, int, uint32_t terminator) override {
    scenery_.chains[static_cast<size_t>(cls)].terminator = terminator;
  }

 private:
  std::span<const uint8_t> bytes_;
  DumpedScenery& scenery_;
};

std::string ChainLine(const DumpedScenery& s, int cls, bool offsets) {
  const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
  const size_t n = chain.records.size();
  std::string line = "chain " + std::to_string(cls) + " " + ClassName(cls) + "  " +
                     std::to_string(n) + (n == 1 ? " element" : " elements");
  if (offsets) {
    line += "  at " + std::to_string(chain.start) + "  terminator at " +
            std::to_string(chain.terminator);
  }
  return line;
}

bool SizeIsAuto(const DumpedScenery& s) {
  return ReadUnsignedWord(s.header, kSizeWordOffset) == s.fileLength;
}

void HeaderText(const DumpedScenery& s, bool offsets, std::string& out) {
  const std::vector<uint8_t>& h = s.header;
  const uint16_t size = ReadUnsignedWord(h, kSizeWordOffset);
  out += "header\n  size ";
  out += SizeIsAuto(s) ? "auto" : std::to_string(size);
  if (offsets && SizeIsAuto(s)) out += "  " + std::to_string(size);
  out += '\n';
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const uint16_t offset = ReadUnsignedWord(h, ChainOffsetField(cls));
    // Written one after another, each chain lands where the records before it end.
    const bool automatic = !s.inFileOrder || cls == 1;
    out += "  offset " + std::to_string(cls) + " " +
           (automatic ? std::string("auto") : std::to_string(offset)) + "  " + ClassName(cls);
    if (offsets && automatic) out += " at " + std::to_string(offset);
    out += '\n';
  }
  out += "  centre";
  for (size_t k = kCentreEastOffset; k < kCentreNorthOffset + 4; ++k)
    out.append(" ").append(HexByte(h[k]));
  out += "  east " + Coordinate(DecodeCoordinate(std::span(h).subspan<kCentreEastOffset, 4>()));
  out += "  north " + Coordinate(DecodeCoordinate(std::span(h).subspan<kCentreNorthOffset, 4>()));
  out += '\n';
  HexLines(out, "  ", std::span(h).subspan(kHeaderGapOffset, kHeaderGapLength), kHeaderGapOffset);
  HexLines(out, "  ", std::span(h).subspan(kMinimumHeaderLength), kMinimumHeaderLength);
}

}  // namespace

std::string ReadDumpedScenery(File& file, DumpedScenery& scenery) {
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(file, header)) return DamageMessage(damage);
  // A readable scenery is at most 65,535 bytes: read it whole, then walk it in memory.
  std::vector<uint8_t> bytes(header.fileLength);
  size_t got = 0;
  if (FileError e = file.ReadAt(0, bytes, &got); e != FileError::kNone) {
    SceneryDamage damage;
    damage.kind = SceneryDamage::Kind::kFileError;
    damage.error = e;
    return DamageMessage(damage);
  }
  bytes.resize(got);
  SpanFile inMemory(bytes);
  if (SceneryDamage damage = ReadSceneryHeader(inMemory, header)) return DamageMessage(damage);
  Collector collector(bytes, scenery);
  if (SceneryDamage damage = WalkChains(inMemory, header, collector)) return DamageMessage(damage);

  scenery.fileLength = bytes.size();
  scenery.header.assign(bytes.begin(), bytes.begin() + header.chainStart(1));
  for (int cls = 1; cls <= kClassCount; ++cls) {
    scenery.chains[static_cast<size_t>(cls)].start = header.chainStart(cls);
  }
  for (int cls = 2; cls <= kClassCount; ++cls) {
    const DumpedChain& before = scenery.chains[static_cast<size_t>(cls - 1)];
    if (scenery.chains[static_cast<size_t>(cls)].start <= before.terminator) {
      scenery.inFileOrder = true;
    }
  }
  if (scenery.inFileOrder) {
    scenery.afterHeader.assign(bytes.begin() + header.chainStart(1), bytes.end());
    return {};
  }
  for (int cls = 1; cls <= kClassCount; ++cls) {
    DumpedChain& chain = scenery.chains[static_cast<size_t>(cls)];
    const size_t gapEnd =
        cls < kClassCount ? scenery.chains[static_cast<size_t>(cls + 1)].start : bytes.size();
    chain.gap.assign(bytes.begin() + chain.terminator + 1, bytes.begin() + gapEnd);
  }
  return {};
}

std::string DumpText(const DumpedScenery& s, bool offsets) {
  std::string out = "# VEK scenery text: vek-dump --assemble TEXT OUTPUT writes the file again\n";
  HeaderText(s, offsets, out);
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
    out += '\n';
    if (s.inFileOrder) {
      // The bytes come in the raw block below; the elements are listed for people only.
      out += "# " + ChainLine(s, cls, true) + '\n';
      for (const DumpedRecord& r : chain.records) out += "#   " + ElementLine(r, true) + '\n';
      continue;
    }
    out += ChainLine(s, cls, offsets) + '\n';
    for (const DumpedRecord& r : chain.records) {
      out += "  " + ElementLine(r, offsets) + '\n';
      HexLines(out, "    ", r.bytes, 0);
    }
    if (!chain.gap.empty()) {
      out += "  gap  " + std::to_string(chain.gap.size()) + " bytes after the terminator";
      if (offsets) out += "  at " + std::to_string(chain.terminator + 1);
      out += '\n';
      HexLines(out, "    ", chain.gap, 0);
    }
  }
  if (s.inFileOrder) {
    const uint32_t from = static_cast<uint32_t>(s.header.size());
    out += "\nraw  " + std::to_string(s.afterHeader.size()) + " bytes in file order from offset " +
           std::to_string(from) + ": the chains overlap or are out of class order\n";
    HexLines(out, "  ", s.afterHeader, from);
  }
  return out;
}

std::string DumpJson(const DumpedScenery& s) {
  const std::vector<uint8_t>& h = s.header;
  std::string out = "{\n";
  out += "  \"fileLength\": " + std::to_string(s.fileLength) + ",\n";
  out += "  \"inFileOrder\": " + std::string(s.inFileOrder ? "true" : "false") + ",\n";
  out += "  \"header\": {\"length\": " + std::to_string(h.size()) +
         ", \"sizeWord\": " + std::to_string(ReadUnsignedWord(h, kSizeWordOffset)) +
         ", \"chainOffsets\": [";
  for (int cls = 1; cls <= kClassCount; ++cls) {
    out += (cls > 1 ? ", " : "") + std::to_string(ReadUnsignedWord(h, ChainOffsetField(cls)));
  }
  out += "], \"centreEast\": " +
         JsonNumber(DecodeCoordinate(std::span(h).subspan<kCentreEastOffset, 4>())) +
         ", \"centreNorth\": " +
         JsonNumber(DecodeCoordinate(std::span(h).subspan<kCentreNorthOffset, 4>())) +
         ", \"bytes\": " + Quoted(HexString(h)) + "},\n";
  out += "  \"chains\": [\n";
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
    out += "    {\"class\": " + std::to_string(cls) + ", \"name\": " + Quoted(ClassName(cls)) +
           ", \"offset\": " + std::to_string(chain.start) +
           ", \"terminator\": " + std::to_string(chain.terminator) +
           ", \"elements\": " + std::to_string(chain.records.size()) +
           ", \"gap\": " + Quoted(HexString(chain.gap)) + "}" + (cls < kClassCount ? "," : "") +
           "\n";
  }
  out += "  ],\n  \"elements\": [";
  bool first = true;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    for (const DumpedRecord& r : s.chains[static_cast<size_t>(cls)].records) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "    {\"class\": " + std::to_string(r.cls) +
             ", \"name\": " + Quoted(ClassName(r.cls)) +
             ", \"number\": " + std::to_string(r.number) +
             ", \"offset\": " + std::to_string(r.position);
      for (const Field& f : RecordFields(r.cls, r.bytes)) {
        out += ", " + Quoted(f.key) + ": " + f.json;
      }
      out += ", \"bytes\": " + Quoted(HexString(r.bytes)) + "}";
    }
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"afterHeader\": " + Quoted(HexString(s.afterHeader)) + "\n}\n";
  return out;
}

}  // namespace vek
