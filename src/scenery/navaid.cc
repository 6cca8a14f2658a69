/*
 * Recognises navaid records, turns frequency texts into stored pairs, and builds beacon and radio
 * records. The builders replace the whole output vector and share PutHead, which takes the length
 * from the vector's current size. A radio record nests a block with its own length word after the
 * head, so a change of size affects two lengths. AtisIdentifier finds the identifier by the token
 * bytes WriteComRecord puts around it, so the two must change together; its result serves
 * ReplaceAtisIdentifier as long as the record is unchanged in between.
 */
#include "scenery/navaid.h"

#include <algorithm>

#include "base/text.h"
#include "scenery/layout.h"
#include "scenery/records.h"

namespace vek {

namespace {

// The marker's five bytes at 23 end the head, so the radio block starts at 28.
constexpr size_t kComHeadLength = 28;
constexpr uint8_t kComType[] = {11, 14, 0};  // a block of 14 bytes: these three and the name
// With the three type bytes this fills offsets 9 to 22, right up to the marker at 23.
constexpr size_t kComNameLength = 11;
constexpr uint8_t kRadioBlockStart = 30;
constexpr uint8_t kMessageLead[] = {30, 55, 82, 60};
constexpr uint8_t kBeforeIdentifier = 133;
constexpr uint8_t kAfterIdentifier[] = {130, 128, 139, 137, 132, 138, 136, 134};
constexpr uint8_t kBeforeThirdMessage[] = {135, 140};
constexpr uint8_t kRadioBlockEnd = 0;
// A beacon's position once more as whole coordinates: 00 00, then the integer word.
constexpr size_t kBeaconEastOffset = 12;
constexpr size_t kBeaconNorthOffset = 16;

// The integer value of characters first to last (counted from 1) of a frequency text.
int16_t FrequencyPiece(std::string_view frequency, size_t first, size_t last) {
  // substr throws when it starts past the end of the text; a count that runs past the end is
  // merely cut short.
  if (first > frequency.size()) return 0;
  return ToInteger(NumberValue(frequency.substr(first - 1, last - first + 1)));
}

void Append(std::vector<uint8_t>& record, std::span<const uint8_t> bytes) {
  record.insert(record.end(), bytes.begin(), bytes.end());
}

void Append(std::vector<uint8_t>& record, std::string_view text) {
  record.insert(record.end(), text.begin(), text.end());
}

// Unlike WriteWord this has no bounds check: the record must already reach offset + 2.
void PutWord(std::vector<uint8_t>& record, size_t offset, const WordBytes& word) {
  std::copy(word.begin(), word.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Record start, length, position words and range: the head of a beacon and of a radio record.
void PutHead(std::vector<uint8_t>& record, const WordBytes& north, const WordBytes& east,
             int16_t range) {
  record[0] = kRecordStart;
  // The record must have its final size by now, or the stored length is wrong.
  WriteWord(record, kLengthOffset, static_cast<int32_t>(record.size()));
  PutWord(record, kNorthWordOffset, north);
  PutWord(record, kEastWordOffset, east);
  WriteWord(record, kRangeOffset, range);
}

}  // namespace

NavaidKind KindOfNavaid(std::span<const uint8_t> head, size_t length) {
  // The marker decides before length and type, since a radio record keeps its frequency pair at 31
  // instead of 10.
  if (IsAltered(head)) return NavaidKind::kRadio;
  // A head too short to hold the type gives 0, which matches none of the types below.
  const uint8_t type = head.size() > kTypeOffset ? head[kTypeOffset] : 0;
  if (length == kIlsLength && type == kIlsType) return NavaidKind::kIls;
  if (length == kBeaconLength && type == kVorType) return NavaidKind::kVor;
  if (length == kBeaconLength && type == kNdbType) return NavaidKind::kNdb;
  return NavaidKind::kOther;
}

std::string_view KindName(NavaidKind kind) {
  // Indexed by the enum's value, so the order must follow NavaidKind.
  static constexpr std::string_view kNames[] = {"", "radio", "ILS", "VOR", "NDB"};
  return kNames[static_cast<size_t>(kind)];
}

size_t FrequencyOffset(NavaidKind kind) {
  return kind == NavaidKind::kRadio ? kRadioFrequencyOffset : kFrequencyOffset;
}

double IlsCourse(std::span<const uint8_t> record) {
  return ReadSignedWord(record, kCourseOffset) / 3.0;
}

bool FrequencyPieces::AreDigitPairs() const {
  // Looks at the counted pieces alone; both Pieces() calls view the same member array, so the
  // iterators belong together.
  return std::all_of(Pieces().begin(), Pieces().end(),
                     [](int16_t piece) { return kDigitPairValues.Holds(piece); });
}

FrequencyPieces StationFrequency(std::string_view text) {
  const int16_t first = FrequencyPiece(text, 2, 3);
  const int16_t second = FrequencyPiece(text, 5, 6);
  // The pair is stored low byte first, the reverse of the text: "118.10" gives pieces 18 and 10
  // and the bytes 0x10, 0x18.
  return {{first, second}, 2, {ToBcd(second), ToBcd(first)}};
}

FrequencyPieces BeaconFrequency(uint8_t type, std::string_view text) {
  if (type != kNdbType) return StationFrequency(text);
  // A single character is worth 0 to 9, so only the pair can be refused.
  const int16_t tens = FrequencyPiece(text, 2, 3);
  // "385" gives hundreds 3 and tens 85, stored as 0x85, 3.
  const auto hundreds = static_cast<uint8_t>(FrequencyPiece(text, 1, 1) % 10);
  return {{tens, 0}, 1, {ToBcd(tens), hundreds}};
}

void WriteBeaconRecord(const BeaconFields& fields, std::vector<uint8_t>& out) {
  // Clears whatever the vector held; the zeros also remain as the low halves of the coordinates at
  // 12 and 16.
  out.assign(kBeaconLength, 0);
  PutHead(out, fields.north, fields.east, fields.range);
  out[kTypeOffset] = fields.type;
  PutWord(out, kFrequencyOffset, fields.frequency);
  PutWord(out, kBeaconEastOffset + 2, fields.east);
  PutWord(out, kBeaconNorthOffset + 2, fields.north);
}

std::optional<IdentifierPlace> AtisIdentifier(std::span<const uint8_t> record) {
  // The size is tested before the byte at 28 is read, as a record may end with its head.
  if (!IsAltered(record) || record.size() <= kComHeadLength ||
      record[kComHeadLength] != kRadioBlockStart) {
    return std::nullopt;
  }
  const auto end = record.end();
  // Skips the pair, four runway bytes and the lead: 31 + 2 + 4 + 4 = 41. An empty first message
  // still leaves its blank there, so the earliest identifier byte 133 is at 42.
  const size_t firstMessage = kRadioFrequencyOffset + 2 + 4 + std::size(kMessageLead);
  for (size_t at = firstMessage + 1; at < record.size(); ++at) {
    if (record[at] != kBeforeIdentifier || record[at - 1] != ' ') continue;
    // The identifier has no stored length, so it ends where the full token sequence begins. With
    // 133 at 50 and the sequence at 52, the place is offset 51, length 1.
    const auto after = std::search(record.begin() + static_cast<std::ptrdiff_t>(at + 1), end,
                                   std::begin(kAfterIdentifier), std::end(kAfterIdentifier));
    if (after == end) return std::nullopt;
    const auto from = static_cast<size_t>(after - record.begin());
    return IdentifierPlace{at + 1, from - at - 1};
  }
  return std::nullopt;
}

// The identifier must not view into the record itself, because the erase moves the bytes behind
// it.
void ReplaceAtisIdentifier(std::vector<uint8_t>& record, const IdentifierPlace& place,
                           std::string_view identifier) {
  const auto from = record.begin() + static_cast<std::ptrdiff_t>(place.offset);
  record.erase(from, from + static_cast<std::ptrdiff_t>(place.length));
  // The position is computed afresh, since erase invalidates the iterator used before.
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(place.offset), identifier.begin(),
                identifier.end());
  // Both lengths are taken after the insert; the block's excludes the 28 head bytes.
  WriteWord(record, kLengthOffset, static_cast<int32_t>(record.size()));
  WriteWord(record, kComHeadLength + 1, static_cast<int32_t>(record.size() - kComHeadLength));
}

void WriteComRecord(const ComFields& fields, std::vector<uint8_t>& out) {
  // The head is only reserved here and filled in at the end, when the record's size is known.
  out.assign(kComHeadLength, 0);
  const size_t block = out.size();
  // The two zeros hold the place of the block's length word and put the frequency pair at 31.
  out.insert(out.end(), {kRadioBlockStart, 0, 0, fields.frequency[0], fields.frequency[1]});
  Append(out, fields.runways);
  Append(out, kMessageLead);
  // The blank is added even to an empty message; AtisIdentifier needs the first one in front of
  // the byte 133.
  auto message = [&out](std::string_view text) {
    Append(out, text);
    out.push_back(' ');
  };
  message(fields.messages[0]);
  if (fields.isAtis) {
    out.push_back(kBeforeIdentifier);
    Append(out, fields.identifier);
    Append(out, kAfterIdentifier);
  }
  message(fields.messages[1]);
  if (fields.isAtis) Append(out, kBeforeThirdMessage);
  message(fields.messages[2]);
  out.push_back(kRadioBlockEnd);
  // Over-long messages wrap these words, but the store refuses such a body before it is kept.
  WriteWord(out, block + 1, static_cast<int32_t>(out.size() - block));

  // Nothing is appended from here on, so the stored length holds. A COM with three empty messages
  // has 45 bytes, 17 of them in the block.
  PutHead(out, fields.north, fields.east, fields.range);
  std::copy(std::begin(kComType), std::end(kComType), out.begin() + kTypeOffset);
  std::fill_n(out.begin() + kTypeOffset + std::size(kComType), kComNameLength, uint8_t{' '});
  std::copy(kAlteredMarker.begin(), kAlteredMarker.end(), out.begin() + kMarkerOffset);
}

}  // namespace vek
