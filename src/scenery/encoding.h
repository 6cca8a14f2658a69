// Value encodings inside scenery records. All multi-byte forms are little-endian. Where the
// values stand: layout.h, navaid.h and blocks.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/text.h"

namespace vek {

using CoordinateBytes = std::array<uint8_t, 4>;
using WordBytes = std::array<uint8_t, 2>;

// The numbers a field can hold; a value outside them refuses the instruction that would write it.
struct ValueRange {
  int32_t lowest;
  int32_t highest;
  constexpr bool Holds(int32_t value) const { return value >= lowest && value <= highest; }
};
inline constexpr ValueRange kByteValues{0, 255};
inline constexpr ValueRange kDigitPairValues{0, 99};
inline constexpr ValueRange kSignedWordValues{-32768, 32767};

// Coordinate: signed 32-bit v, value v / 65536 + 16384.
inline constexpr double kCoordinateBase = 16384.0;
inline constexpr double kCoordinateSteps = 65536.0;
// The value in 1/65536 steps, exactly: v + 16384 * 65536.
inline int64_t CoordinateSteps(std::span<const uint8_t, 4> bytes) {
  const uint32_t raw = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                       static_cast<uint32_t>(bytes[2]) << 16 |
                       static_cast<uint32_t>(bytes[3]) << 24;
  return int64_t{static_cast<int32_t>(raw)} + (int64_t{16384} << 16);
}
inline double DecodeCoordinate(std::span<const uint8_t, 4> bytes) {
  return static_cast<double>(CoordinateSteps(bytes)) / kCoordinateSteps;
}
// v = (x - 16384) * 65536 rounded half to even; values outside the range saturate to the 32-bit
// limits, and NaN encodes as 16384.
CoordinateBytes EncodeCoordinate(double x);

// Integer word: the high 16 bits of a coordinate, value w + 16384.
int32_t DecodeIntegerWord(std::span<const uint8_t, 2> bytes);
// The integer word of a coordinate (its bytes 2 and 3); no coordinate gives 0, 0.
WordBytes IntegerWordOf(const std::optional<CoordinateBytes>& coordinate);

// Bytes past the end of the span read as 0, as bytes past the end of a file do.
inline uint16_t ReadUnsignedWord(std::span<const uint8_t> bytes, size_t offset) {
  const uint8_t low = offset < bytes.size() ? bytes[offset] : 0;
  const uint8_t high = offset < bytes.size() && offset + 1 < bytes.size() ? bytes[offset + 1] : 0;
  return static_cast<uint16_t>(low | high << 8);
}
inline int16_t ReadSignedWord(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int16_t>(ReadUnsignedWord(bytes, offset));
}
// Writes n MOD 65536 low byte first; bytes that would fall past the end are not written.
void WriteWord(std::span<uint8_t> bytes, size_t offset, int32_t n);
WordBytes WordOf(int32_t n);

// BCD digit pair: tens digit in the high nibble. Defined for 0 to 99; other numbers are held to
// 0 or 99, so the byte is always a digit pair (callers refuse such numbers first).
uint8_t ToBcd(int32_t n);

// A byte in two upper-case hexadecimal digits: 0x0A -> "0A".
std::string HexByte(uint8_t byte);

// "(1" + high byte + "." + low byte + ")" in two hexadecimal digits each: 10 18 -> "(118.10)".
std::string FrequencyDisplay(uint8_t low, uint8_t high);
// An NDB's kilohertz: the high byte's last decimal digit, then the low byte's digit pair:
// 85 03 -> "385".
std::string NdbFrequency(uint8_t low, uint8_t high);

// Angle word of whole degrees 0 to 359: 0, then INT(a * 256 / 360). Other angles are taken
// modulo a full turn; callers that must leave a field alone for them check the range first.
std::array<uint8_t, 2> AngleWord(int32_t degrees);

// The page.offset display of a file offset: INT(p / 256) + (p MOD 256) / 1000 in single precision.
float PageOffset(uint32_t position);
// Its number form written at out, as PutSingleForm writes it (base/text.h).
inline char* PutPageOffsetForm(uint32_t position, char* out) {
  if (position >= 4096 * 256) return PutSingleForm(PageOffset(position), out);
  return PutThousandthsForm(position / 256, position % 256, out);
}

}  // namespace vek
