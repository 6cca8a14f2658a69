/*
 * Turns a readable description of a scenery into the bytes of its file. The chained calls only
 * queue elements, header patches and damage; nothing is encoded until Build renders the queue
 * class by class and writes each chain's offset as it goes. Because unset positions are resolved
 * at that point, Centre may come before or after the elements, whereas At and Altered must
 * directly follow the element they modify. Build changes no state of the builder, so it can be
 * called again after further additions. ElementRecord and the queued elements share PlainRecord,
 * so a record made alone has the same layout as one inside a file.
 */
#include "testkit/builder.h"

#include <algorithm>

#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

// Equal to the builder's default centre, so a plain record made alone matches one built into a
// scenery whose centre was never set.
constexpr double kNoCentre = 16384.0;

// Value of the leading digits of characters [from, from + count) of text; missing characters
// and a piece without digits give 0.
int32_t Piece(std::string_view text, size_t from, size_t count) {
  int32_t value = 0;
  for (size_t i = from; i < from + count && i < text.size(); ++i) {
    // Stopping at the first other character means digits are not padded: "109.5" read from
    // character 4 gives 5, not 50, so callers write both decimals.
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "1ab.cd": cd first, then ab.
std::array<uint8_t, 2> FrequencyPair(std::string_view text) {
  // "109.50" gives the BCD of 50, then that of 9. The leading 1 and the separator are skipped
  // without being checked.
  return {ToBcd(Piece(text, 4, 2)), ToBcd(Piece(text, 1, 2))};
}

// Overwrites in place and never grows the vector, so the record or header must already reach past
// the coordinate.
void PutCoordinate(std::vector<uint8_t>& bytes, size_t offset, double value) {
  const CoordinateBytes coordinate = EncodeCoordinate(value);
  std::copy(coordinate.begin(), coordinate.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
}

// Takes the word at byte 2 of the encoded coordinate instead of casting the double, so a position
// held as an integer word agrees with a full coordinate of the same value.
int16_t IntegerWord(double value) {
  const CoordinateBytes coordinate = EncodeCoordinate(value);
  return ReadSignedWord(coordinate, 2);
}

// A record of the given length with the record start, length and range, the rest filler.
std::vector<uint8_t> Head(size_t length, int16_t range) {
  // The filler goes in first, since it covers every byte and would wipe out the fields. The length
  // must at least cover the range word.
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = RecordFillerByte(i);
  bytes[0] = kRecordStart;
  WriteWord(bytes, kLengthOffset, static_cast<int32_t>(length));
  WriteWord(bytes, kRangeOffset, range);
  return bytes;
}

// The end of the last field a class's record holds; the colour command of areas (25 E2 02 cc 00)
// ends at 28, that of lines (12 cc) at 25.
size_t FieldsEnd(int cls) {
  // For the three coloured classes the colour command sets the end: a polygon's command takes
  // bytes 23 to 27, hence 28. The class indexes the layout table directly, so it must be valid
  // here.
  const ClassLayout& layout = kClassLayouts[cls];
  size_t end = std::max(layout.eastOffset, layout.northOffset) + 4;
  if (cls == kPolygonClass || cls == kRiverClass) end = 28;
  if (cls == kLineClass) end = 25;
  return std::max(end, size_t{kTypeOffset + 1});
}

// A requested length that is too short is raised to FieldsEnd, which keeps the fixed writes from
// byte 23 on within the record. The element's own position wins over the one passed in.
std::vector<uint8_t> PlainRecord(int cls, const ElementSpec& element, double east, double north) {
  std::vector<uint8_t> bytes = Head(std::max(element.length, FieldsEnd(cls)), element.range);
  bytes[kTypeOffset] = element.type;
  PutCoordinate(bytes, kClassLayouts[cls].eastOffset, element.east.value_or(east));
  PutCoordinate(bytes, kClassLayouts[cls].northOffset, element.north.value_or(north));
  if (cls == kPolygonClass || cls == kRiverClass) {
    const uint8_t command[] = {0x25, 0xE2, 0x02, element.colour, 0x00};
    std::copy(std::begin(command), std::end(command), bytes.begin() + 23);
  } else if (cls == kLineClass) {
    bytes[23] = 0x12;
    bytes[24] = element.colour;
  }
  return bytes;
}

// The record an edit leaves: bytes 0 to 22, the marker, then the old bytes from 23 on.
std::vector<uint8_t> WithMarker(std::vector<uint8_t> bytes) {
  // The insertion shifts what follows by the marker's five bytes: a 28-byte polygon becomes 33
  // bytes and its colour moves from 26 to 31. The length word written by Head is then out of date,
  // so it is written again.
  bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(kMarkerOffset), kAlteredMarker.begin(),
               kAlteredMarker.end());
  WriteWord(bytes, kLengthOffset, static_cast<int32_t>(bytes.size()));
  return bytes;
}

// A COM record as the "com" instruction builds it, with empty messages and runway values 0.
std::vector<uint8_t> ComRecord(int16_t range, double east, double north,
                               std::array<uint8_t, 2> frequency) {
  // Twelve bytes here and eleven blanks bring the record to 23, where the marker belongs. The
  // radio block then starts at 28, which puts the frequency at 31, and the record ends at 45. The
  // zeros at the start are placeholders for the words written once the length is known.
  std::vector<uint8_t> bytes = {kRecordStart, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0x0E, 0x00};
  bytes.reserve(64);  // room first: growing it by the fill below makes GCC 12 -O3 warn falsely
  bytes.insert(bytes.end(), 11, ' ');
  bytes.insert(bytes.end(), kAlteredMarker.begin(), kAlteredMarker.end());
  const uint8_t radio[] = {0x1E, 17, 0,  frequency[0], frequency[1], 0,   0,   0, 0,
                           30,   55, 82, 60,           ' ',          ' ', ' ', 0};
  bytes.insert(bytes.end(), std::begin(radio), std::end(radio));
  WriteWord(bytes, kLengthOffset, static_cast<int32_t>(bytes.size()));
  WriteWord(bytes, 3, IntegerWord(north));
  WriteWord(bytes, 5, IntegerWord(east));
  WriteWord(bytes, kRangeOffset, range);
  return bytes;
}

}  // namespace

std::vector<uint8_t> ElementRecord(int cls, const ElementSpec& element) {
  // Checked before PlainRecord uses the class as a table index; an unknown class gives an empty
  // record.
  if (cls < 1 || cls > kClassCount) return {};
  return PlainRecord(cls, element, kNoCentre, kNoCentre);
}

std::vector<uint8_t> LibraryObject(const std::vector<uint8_t>& record,
                                   const std::vector<PatchEntry>& patches) {
  std::vector<uint8_t> bytes(2);
  // The word counts itself: a 28-byte record gives 30, the offset of the first patch entry.
  WriteWord(bytes, 0, static_cast<int32_t>(record.size() + 2));
  bytes.insert(bytes.end(), record.begin(), record.end());
  for (const PatchEntry& patch : patches) {
    bytes.push_back(patch.code);
    bytes.push_back(static_cast<uint8_t>(patch.offset));
    // Low byte first. The unsigned cast keeps the shift free of sign bits, so -2 is stored as FE
    // FF.
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(patch.offset) >> 8));
  }
  bytes.push_back(255);
  return bytes;
}

SceneryBuilder& SceneryBuilder::Centre(double east, double north) {
  centreEast_ = east;
  centreNorth_ = north;
  return *this;
}

SceneryBuilder& SceneryBuilder::HeaderLength(size_t length) {
  headerLength_ = std::max(length, kMinimumHeaderLength);
  return *this;
}

SceneryBuilder& SceneryBuilder::HeaderBytes(size_t offset, std::vector<uint8_t> bytes) {
  headerPatches_.emplace_back(offset, std::move(bytes));
  return *this;
}

SceneryBuilder& SceneryBuilder::Add(Pending pending) {
  elements_.push_back(std::move(pending));
  return *this;
}

SceneryBuilder& SceneryBuilder::Element(int cls, const ElementSpec& element) {
  // The form stays kElement, so Render lays the record out from the class table alone.
  return Add({.cls = cls, .element = element});
}

SceneryBuilder& SceneryBuilder::Polygon(uint8_t colour, int16_t range, size_t length) {
  return Element(kPolygonClass, {.range = range, .colour = colour, .length = length});
}

SceneryBuilder& SceneryBuilder::River(uint8_t colour, int16_t range, size_t length) {
  return Element(kRiverClass, {.range = range, .colour = colour, .length = length});
}

SceneryBuilder& SceneryBuilder::Road(int16_t range, size_t length) {
  return Element(kRoadClass, {.range = range, .length = length});
}

SceneryBuilder& SceneryBuilder::Runway(int16_t range, size_t length) {
  return Element(kRunwayClass, {.range = range, .length = length});
}

SceneryBuilder& SceneryBuilder::Mountain(int16_t range, size_t length) {
  return Element(kMountainClass, {.range = range, .length = length});
}

SceneryBuilder& SceneryBuilder::Gate(int16_t range, size_t length) {
  return Element(kGateClass, {.range = range, .length = length});
}

SceneryBuilder& SceneryBuilder::Building(int16_t range, size_t length) {
  return Element(kBuildingClass, {.range = range, .length = length});
}

SceneryBuilder& SceneryBuilder::Line(uint8_t colour, std::vector<LinePoint> points,
                                     std::vector<uint8_t> flags, int16_t range) {
  return Add({.cls = kLineClass,
              .form = Form::kLine,
              .element = {.range = range, .colour = colour},
              .points = std::move(points),
              .flags = std::move(flags)});
}

SceneryBuilder& SceneryBuilder::Ils(std::string_view frequency, double east, double north,
                                    int16_t course, int16_t range) {
  return Add({.cls = kNavaidClass,
              .form = Form::kIls,
              .element = {.range = range, .east = east, .north = north, .type = kIlsType},
              .frequency = FrequencyPair(frequency),
              .course = course});
}

SceneryBuilder& SceneryBuilder::Vor(std::string_view frequency, double east, double north,
                                    int16_t range) {
  return Add({.cls = kNavaidClass,
              .form = Form::kBeacon,
              .element = {.range = range, .east = east, .north = north, .type = kVorType},
              .frequency = FrequencyPair(frequency)});
}

SceneryBuilder& SceneryBuilder::Ndb(std::string_view kilohertz, double east, double north,
                                    int16_t range) {
  // The first digit goes into the second byte and the next two into the first: "350" gives the BCD
  // of 50, then 3. The text therefore needs three digits.
  const auto high = static_cast<uint8_t>(Piece(kilohertz, 0, 1) % 10);
  return Add({.cls = kNavaidClass,
              .form = Form::kBeacon,
              .element = {.range = range, .east = east, .north = north, .type = kNdbType},
              .frequency = {ToBcd(Piece(kilohertz, 1, 2)), high}});
}

SceneryBuilder& SceneryBuilder::Raw(int cls, std::vector<uint8_t> bytes) {
  return Add({.cls = cls, .form = Form::kRaw, .raw = std::move(bytes)});
}

SceneryBuilder& SceneryBuilder::At(double east, double north) {
  // Without an element there is nothing to modify and the call does nothing.
  if (!elements_.empty()) {
    elements_.back().element.east = east;
    elements_.back().element.north = north;
  }
  return *this;
}

SceneryBuilder& SceneryBuilder::Altered() {
  if (!elements_.empty()) elements_.back().altered = true;
  return *this;
}

SceneryBuilder& SceneryBuilder::ChainOffset(int cls, uint16_t offset) {
  chainOffsets_.emplace_back(cls, offset);
  return *this;
}

SceneryBuilder& SceneryBuilder::Trailing(std::vector<uint8_t> bytes) {
  trailing_.insert(trailing_.end(), bytes.begin(), bytes.end());
  return *this;
}

SceneryBuilder& SceneryBuilder::Truncate(size_t length) {
  truncate_ = length;
  return *this;
}

std::vector<uint8_t> SceneryBuilder::Render(const Pending& pending) const {
  // Returning before the position and the altered flag are looked at is what keeps raw bytes
  // exactly as given.
  if (pending.form == Form::kRaw) return pending.raw;
  const double east = pending.element.east.value_or(centreEast_);
  const double north = pending.element.north.value_or(centreNorth_);
  // This replaces the navaid's own form entirely: its type, course and chosen length are dropped,
  // and only range, position and frequency carry over.
  if (pending.altered && pending.cls == kNavaidClass) {
    return ComRecord(pending.element.range, east, north, pending.frequency);
  }

  // An altered record keeps its chosen total length, marker included.
  ElementSpec element = pending.element;
  // A length of 40 is built as 35 and regains 5 from the marker. Up to 5 it becomes 0 rather than
  // wrapping around, and PlainRecord then picks the shortest length that holds the fields.
  if (pending.altered) element.length = element.length > 5 ? element.length - 5 : 0;
  std::vector<uint8_t> bytes;
  switch (pending.form) {
    case Form::kIls:
      bytes = Head(kIlsLength, element.range);
      bytes[kTypeOffset] = kIlsType;
      bytes[kFrequencyOffset] = pending.frequency[0];
      bytes[kFrequencyOffset + 1] = pending.frequency[1];
      PutCoordinate(bytes, 12, east);
      PutCoordinate(bytes, 16, north);
      WriteWord(bytes, kCourseOffset, pending.course);
      break;
    case Form::kBeacon:
      bytes = Head(kBeaconLength, element.range);
      WriteWord(bytes, 3, IntegerWord(north));
      WriteWord(bytes, 5, IntegerWord(east));
      bytes[kTypeOffset] = element.type;
      bytes[kFrequencyOffset] = pending.frequency[0];
      bytes[kFrequencyOffset + 1] = pending.frequency[1];
      WriteWord(bytes, 12, 0);
      // The words from 12 to 19 have the shape of the two full coordinates in the ILS form, with
      // zero in the word before each integer part.
      WriteWord(bytes, 14, IntegerWord(east));
      WriteWord(bytes, 16, 0);
      WriteWord(bytes, 18, IntegerWord(north));
      break;
    case Form::kLine: {
      const size_t n = pending.points.size();
      const bool lastFlag = n > 0 && pending.flags.size() >= n;
      // Three points with three flags need 26 + 15 = 41 bytes; two points with one flag need 26 +
      // 10 - 1 = 35, as no byte follows the last point. Without points the record ends after the
      // colour.
      const size_t natural = n == 0 ? 25 : kFirstPoint + kPointStride * n - (lastFlag ? 0 : 1);
      element.length = std::max(element.length, natural);
      bytes = PlainRecord(kLineClass, element, east, north);
      for (size_t k = 0; k < n; ++k) {
        const size_t at = kFirstPoint + kPointStride * k;
        WriteWord(bytes, at, pending.points[k].first);
        WriteWord(bytes, at + 2, pending.points[k].second);
        // Flags beyond the number of points are ignored. A last point without a flag gets nothing
        // written after it, since that byte may lie past the end of the record.
        if (k < pending.flags.size() && (k + 1 < n || lastFlag)) {
          bytes[at + 4] = pending.flags[k];
        } else if (k + 1 < n) {
          bytes[at + 4] = kPlainNext;
        }
      }
      break;
    }
    case Form::kElement:
    // Raw records have already returned above; the label only completes the switch.
    case Form::kRaw:
      // A gate that this system altered is a copy of a polygon.
      bytes =
          PlainRecord(pending.altered && pending.cls == kGateClass ? kPolygonClass : pending.cls,
                      element, east, north);
      break;
  }
  // The marker goes in last because the fields above are placed at their unaltered offsets; a
  // line's first point, for instance, moves from 26 to 31.
  return pending.altered ? WithMarker(std::move(bytes)) : bytes;
}

std::vector<uint8_t> SceneryBuilder::Build() const {
  std::vector<uint8_t> file(headerLength_);
  for (size_t i = 0; i < file.size(); ++i) file[i] = HeaderFillerByte(i);
  PutCoordinate(file, kCentreEastOffset, centreEast_);
  PutCoordinate(file, kCentreNorthOffset, centreNorth_);
  for (int cls = 1; cls <= kClassCount; ++cls) {
    // The file's size at this moment is where the chain begins. A class without elements still
    // gets an offset, which then points at its terminator.
    WriteWord(file, ChainOffsetField(cls), static_cast<int32_t>(file.size()));
    for (const Pending& pending : elements_) {
      if (pending.cls != cls) continue;
      const std::vector<uint8_t> record = Render(pending);
      file.insert(file.end(), record.begin(), record.end());
    }
    file.push_back(kTerminator);
  }
  WriteWord(file, kSizeWordOffset, static_cast<int32_t>(file.size()));

  // Damage comes after the correct values so that it replaces them. Header patches follow the
  // chain offsets and win where both touch the same bytes; among patches, the later one wins.
  for (const auto& [cls, offset] : chainOffsets_) {
    if (cls >= 1 && cls <= kClassCount) WriteWord(file, ChainOffsetField(cls), offset);
  }
  for (const auto& [offset, bytes] : headerPatches_) {
    for (size_t i = 0; i < bytes.size() && offset + i < headerLength_; ++i) {
      file[offset + i] = bytes[i];
    }
  }
  file.insert(file.end(), trailing_.begin(), trailing_.end());
  // Only ever shortens the file, and leaves the size word at its full value. A length of 0 is a
  // real request for an empty file, which is why the member is optional.
  if (truncate_ && *truncate_ < file.size()) file.resize(*truncate_);
  return file;
}

const std::vector<uint8_t>& SmallScenery() {
  // Built on first use and shared by all callers, so a test that wants to change bytes works on a
  // copy. Its two lines cover both endings: one has a flag after its last point, the other stops
  // right after it.
  static const std::vector<uint8_t> scenery =
      SceneryBuilder()
          .Centre(16400.0, 16500.0)
          .Ils("109.50", 16400.5, 16500.25, /*course*/ 270)
          .Polygon(/*colour*/ 3)
          .Polygon(7, 64, 40)
          .River(7)
          .Road()
          .Line(7, {{0, 0}, {100, 0}, {100, 60}}, {kDottedNext, kPlainNext, kLastPoint})
          .Line(9, {{0, 0}, {0, 40}}, {kDottedNext})
          .Runway()
          .Mountain()
          .Gate()
          .Building()
          .Build();
  return scenery;
}

}  // namespace vek
