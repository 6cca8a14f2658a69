/*
 * Turns numbers into the bytes of scenery records and stored bytes into numbers or display text,
 * without shared state. Word writes go through WriteWord, which drops high bits and respects the
 * end of the span. The frequency texts print BCD bytes through HexByte, so their hexadecimal
 * digits read as decimal ones.
 */
#include "scenery/encoding.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace vek {

CoordinateBytes EncodeCoordinate(double x) {
  // nearbyint rounds halves to even in the default rounding mode. The range checks come after
  // rounding, since a value just below 49152 can round up out of the 32-bit range.
  const double steps = std::nearbyint((x - kCoordinateBase) * kCoordinateSteps);
  int32_t v = 0;
  // NaN fails both range comparisons, so without this test it would reach the integer cast, which
  // is undefined for it.
  if (std::isnan(steps)) {
    v = 0;
  } else if (steps >= 2147483648.0) {
    v = std::numeric_limits<int32_t>::max();
  } else if (steps < -2147483648.0) {
    v = std::numeric_limits<int32_t>::min();
  } else {
    v = static_cast<int32_t>(steps);
  }
  // Unsigned, so the shifts also split negative values cleanly: 16385.5 gives 98304 steps, stored
  // as 00 80 01 00.
  const auto raw = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8),
          static_cast<uint8_t>(raw >> 16), static_cast<uint8_t>(raw >> 24)};
}

int32_t DecodeIntegerWord(std::span<const uint8_t, 2> bytes) {
  return ReadSignedWord(bytes, 0) + 16384;
}

WordBytes IntegerWordOf(const std::optional<CoordinateBytes>& coordinate) {
  if (!coordinate) return {0, 0};
  return {(*coordinate)[2], (*coordinate)[3]};
}

void WriteWord(std::span<uint8_t> bytes, size_t offset, int32_t n) {
  const auto word = static_cast<uint16_t>(n);
  if (offset >= bytes.size()) return;
  bytes[offset] = static_cast<uint8_t>(word);
  if (offset + 1 < bytes.size()) bytes[offset + 1] = static_cast<uint8_t>(word >> 8);
}

WordBytes WordOf(int32_t n) {
  WordBytes word{};
  WriteWord(word, 0, n);
  return word;
}

uint8_t ToBcd(int32_t n) {
  // After clamping both digits fit a nibble: 47 becomes 16 * 4 + 7, the byte 0x47.
  n = std::clamp(n, kDigitPairValues.lowest, kDigitPairValues.highest);
  return static_cast<uint8_t>(16 * (n / 10) + n % 10);
}

std::string HexByte(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string FrequencyDisplay(uint8_t low, uint8_t high) {
  std::string display = "(1";
  display += HexByte(high);
  display += '.';
  display += HexByte(low);
  display += ')';
  return display;
}

std::string NdbFrequency(uint8_t low, uint8_t high) {
  std::string khz(1, static_cast<char>('0' + high % 10));
  khz += HexByte(low);
  return khz;
}

std::array<uint8_t, 2> AngleWord(int32_t degrees) {
  // The remainder keeps the sign of degrees: -90 becomes 270, stored as 0, 192.
  int32_t a = degrees % 360;
  if (a < 0) a += 360;
  return {0, static_cast<uint8_t>(a * 256 / 360)};
}

float PageOffset(uint32_t position) {
  return static_cast<float>(position / 256 + (position % 256) / 1000.0);
}

}  // namespace vek
