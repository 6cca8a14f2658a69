// The records of the navaid class: how an ILS, a VOR, an NDB and a radio record this system made
// are told apart, where each keeps its frequency pair and course, how a frequency text becomes
// its pair, and the VOR, NDB, ATIS and COM records this system builds. Layout of the other
// classes: layout.h; the values: encoding.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scenery/encoding.h"

namespace vek {

inline constexpr uint8_t kVorType = 29;
inline constexpr uint8_t kNdbType = 5;
inline constexpr uint8_t kIlsType = 0x4F;    // "O"
inline constexpr size_t kBeaconLength = 20;  // a VOR or an NDB
inline constexpr size_t kIlsLength = 24;
inline constexpr size_t kFrequencyOffset = 10;
inline constexpr size_t kCourseOffset = 20;
// The records this system builds keep their position in integer words; a radio record (an ATIS
// or a COM, which carry the altered-element marker) keeps its frequency pair in its radio block.
inline constexpr size_t kNorthWordOffset = 3;
inline constexpr size_t kEastWordOffset = 5;
inline constexpr size_t kRadioFrequencyOffset = 31;
// Each runway value is one byte of the radio block.
inline constexpr ValueRange kRunwayValues = kByteValues;

enum class NavaidKind { kOther, kRadio, kIls, kVor, kNdb };

// head: the record's first bytes, as many as are at hand (the walk's window, or the record).
NavaidKind KindOfNavaid(std::span<const uint8_t> head, size_t length);
// "radio", "ILS", "VOR" or "NDB"; empty for another navaid.
std::string_view KindName(NavaidKind kind);
// Where the frequency pair of a navaid of that kind begins.
size_t FrequencyOffset(NavaidKind kind);
// An ILS's course in degrees: a third of its course word.
double IlsCourse(std::span<const uint8_t> record);

// A frequency text as its record stores it: the numbers of the digit pairs it is made of, in the
// order their characters stand, and the frequency pair. A piece outside 0 to 99 has no digit
// pair, so no record may be made of the text (the pair then holds it to 0 or 99).
struct FrequencyPieces {
  std::array<int16_t, 2> pieces{};
  size_t count = 0;
  WordBytes pair{};  // low byte first

  std::span<const int16_t> Pieces() const { return std::span(pieces).first(count); }
  bool AreDigitPairs() const;
};

// "1ab.cd" (MHz): ab from characters 2 and 3, cd from 5 and 6. Characters are counted from 1;
// missing ones give nothing, and an empty piece gives 0.
FrequencyPieces StationFrequency(std::string_view text);
// An NDB's "abc" (kHz): a single digit, then bc as a digit pair; later characters do not count.
// Any other type reads its text as a station's.
FrequencyPieces BeaconFrequency(uint8_t type, std::string_view text);

struct BeaconFields {
  uint8_t type = kVorType;
  WordBytes frequency{};
  WordBytes north{};  // integer words of the position
  WordBytes east{};
  int16_t range = 0;
};

// The 20-byte VOR or NDB record, its position also as whole coordinates at 12 and 16.
void WriteBeaconRecord(const BeaconFields& fields, std::vector<uint8_t>& out);

struct ComFields {
  bool isAtis = false;
  WordBytes frequency{};
  WordBytes north{};
  WordBytes east{};
  int16_t range = 0;
  std::array<uint8_t, 4> runways{};  // NE, SE, SW, NW
  std::array<std::string_view, 3> messages{};
  std::string_view identifier;  // ATIS only
};

// Where an ATIS record this system made keeps its identifier: after the first message and its
// blank, between the byte 133 and the token bytes that follow the identifier.
struct IdentifierPlace {
  size_t offset = 0;
  size_t length = 0;
};
std::optional<IdentifierPlace> AtisIdentifier(std::span<const uint8_t> record);
// The ATIS record with another identifier, its own and its radio block's length words rewritten.
void ReplaceAtisIdentifier(std::vector<uint8_t>& record, const IdentifierPlace& place,
                           std::string_view identifier);

// An ATIS or COM record: the 28-byte head with the altered-element marker, then the radio block
// (its frequency pair, the runway values, each message followed by a blank, and for an ATIS the
// identifier and the token bytes around it).
void WriteComRecord(const ComFields& fields, std::vector<uint8_t>& out);

}  // namespace vek
