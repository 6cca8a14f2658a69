#include "testkit/reference_forms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vek::reference {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Adds one to a string of decimal digits; returns false when it overflowed ("999" -> "000").
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

// A picture value rounded to 4 decimals, as its integer digits and its 4 decimals.
struct FixedDigits {
  bool negative = false;
  std::string integer;
  std::string decimals;
};

// Report coordinates are multiples of 1/65536; value * 10000 is then k * 625 / 4096 exactly.
bool RoundGridValue(double value, FixedDigits& out) {
  constexpr double kLimit = 9007199254740992.0;  // 2^53: k * 625 stays inside 64 bits
  double scaled = value * 65536.0;               // exact: a power of two
  if (!(std::fabs(scaled) <= kLimit) || scaled != std::floor(scaled)) return false;
  int64_t k = static_cast<int64_t>(scaled);
  uint64_t magnitude = static_cast<uint64_t>(k < 0 ? -k : k) * 625u;
  uint64_t tenThousandths = magnitude / 4096u + (magnitude % 4096u >= 2048u ? 1u : 0u);
  out.negative = k < 0 && tenThousandths != 0;
  out.integer = std::to_string(tenThousandths / 10000u);
  // Four digits without printf, whose code pages a run would otherwise load for this alone.
  const unsigned decimals = static_cast<unsigned>(tenThousandths % 10000u);
  out.decimals.assign(kDigitPairs + 2 * (decimals / 100), 2);
  out.decimals.append(kDigitPairs + 2 * (decimals % 100), 2);
  return true;
}

// Any other finite double: glibc writes the exact decimal expansion with enough places.
void RoundAnyValue(double value, FixedDigits& out) {
  char buffer[1500];  // 309 integer digits, the period and 1100 places at most
  std::snprintf(buffer, sizeof buffer, "%.1100f", std::fabs(value));
  const char* period = std::strchr(buffer, '.');
  std::string digits(buffer, static_cast<size_t>(period - buffer));
  size_t integerLength = digits.size();
  digits.append(period + 1, 4);
  if (period[5] >= '5' && !IncrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    ++integerLength;
  }
  out.integer = digits.substr(0, integerLength);
  size_t first = out.integer.find_first_not_of('0');
  out.integer = first == std::string::npos ? "0" : out.integer.substr(first);
  out.decimals = digits.substr(integerLength);
  out.negative = std::signbit(value) && (out.integer != "0" || out.decimals != "0000");
}

// The first 8 significant digits of m * 2^e, truncated, with the decimal exponent of the first;
// exact in 64-bit integers where that is possible. False outside that range.
bool EightDigits(uint64_t m, int e, uint64_t& digits, int& exponent) {
  constexpr uint64_t kLow = 10000000, kHigh = 100000000;
  auto countDigits = [](uint64_t v) {
    int n = 0;
    for (; v > 0; v /= 10) ++n;
    return n;
  };
  if (m == 0) return false;
  const int zeros = std::min(std::countr_zero(m), e < 0 ? -e : 0);
  m >>= zeros;
  e += zeros;
  if (e >= 0) {
    if (e > 39) return false;
    uint64_t value = m << e;  // below 2^63
    exponent = countDigits(value) - 1;
    uint64_t scale = 1;
    for (int i = 0; i < (exponent >= 7 ? exponent - 7 : 7 - exponent); ++i) scale *= 10;
    digits = exponent >= 7 ? value / scale : value * scale;
    return true;
  }
  const int shift = -e;
  // Below 10^7 * 2^37 before each step, so that ten times it stays inside 64 bits.
  if (shift > 37) return false;
  uint64_t whole = m >> shift;
  int q = 7;
  if (whole > 0) q = 7 - (countDigits(whole) - 1);
  uint64_t product = m;
  for (int i = 0; i < q; ++i) product *= 10;
  while ((product >> shift) < kLow) {
    product *= 10;
    ++q;
  }
  digits = product >> shift;
  exponent = 7 - q;
  return digits < kHigh;
}

// The 7 significant digits of a positive finite x, the first dropped digit rounding away from
// zero, and the decimal exponent; what the exact expansion gives, without printing it.
bool SevenDigits(float x, char (&out)[7], int& exponent) {
  // x = mantissa * 2^power exactly, from the bits of the single-precision value.
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const uint32_t field = (bits >> 23) & 0xFF;
  const uint64_t mantissa = field == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
  const int power = field == 0 ? -149 : static_cast<int>(field) - 150;
  uint64_t eight = 0;
  if (!EightDigits(mantissa, power, eight, exponent)) return false;
  uint64_t seven = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
  if (seven == 10000000) {
    seven = 1000000;
    ++exponent;
  }
  for (size_t i = 7; i-- > 0; seven /= 10) out[i] = static_cast<char>('0' + seven % 10);
  return true;
}
}  // namespace

std::string IntegerForm(int32_t n) {
  // Built from the right in one buffer: the report writes several numbers per element.
  char text[16];
  char* at = text + sizeof text;
  *--at = ' ';
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  *--at = n < 0 ? '-' : ' ';
  return std::string(at, static_cast<size_t>(text + sizeof text - at));
}

std::string SingleForm(float x) {
  if (x == 0.0f) return " 0 ";
  const char sign = std::signbit(x) ? '-' : ' ';
  if (std::isnan(x)) return " NAN ";
  if (std::isinf(x)) return std::string(1, sign) + "INF ";

  char digits[7];
  int exponent = 0;
  if (!SevenDigits(std::fabs(x), digits, exponent)) {
    // The exact expansion, so that the first dropped digit decides the rounding.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(x)));
    std::string first(1, buffer[0]);
    first.append(buffer + 2, 6);
    exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    if (buffer[8] >= '5' && !IncrementDigits(first)) {
      first = "1000000";
      ++exponent;
    }
    std::memcpy(digits, first.data(), sizeof digits);
  }
  int count = 7;
  while (count > 1 && digits[count - 1] == '0') --count;

  // Written in one buffer: the report's diagnose line has one per element.
  char text[32];
  size_t n = 0;
  text[n++] = sign;
  auto put = [&](const char* from, int length) {
    for (int i = 0; i < length; ++i) text[n++] = from[i];
  };
  auto zeros = [&](int length) {
    for (int i = 0; i < length; ++i) text[n++] = '0';
  };
  int fractionLength = count - 1 - exponent;
  if (exponent <= 6 && fractionLength <= 7) {
    if (exponent >= 0) {
      int integerLength = exponent + 1;
      if (count <= integerLength) {
        put(digits, count);
        zeros(integerLength - count);
      } else {
        put(digits, integerLength);
        text[n++] = '.';
        put(digits + integerLength, count - integerLength);
      }
    } else {
      text[n++] = '.';
      zeros(-exponent - 1);
      put(digits, count);
    }
  } else {
    text[n++] = digits[0];
    if (count > 1) {
      text[n++] = '.';
      put(digits + 1, count - 1);
    }
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    put(power, static_cast<int>(std::strlen(power)));
  }
  text[n++] = ' ';
  return std::string(text, n);
}

std::string PictureField(double value) {
  if (!std::isfinite(value)) {
    return std::string("%") + (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF");
  }
  // Report coordinates: on the 1/65536 grid and within the 5 places, written in one buffer.
  const double scaled = value * 65536.0;
  const int64_t k = std::fabs(scaled) <= 99999.0 * 65536.0 ? static_cast<int64_t>(scaled) : 0;
  if (static_cast<double>(k) == scaled) {
    const uint64_t magnitude = static_cast<uint64_t>(k < 0 ? -k : k) * 625u;
    uint64_t tenThousandths = magnitude / 4096u + (magnitude % 4096u >= 2048u ? 1u : 0u);
    const bool negative = k < 0 && tenThousandths != 0;
    if (tenThousandths < (negative ? 100000000u : 1000000000u)) {
      char field[10];
      const unsigned decimals = static_cast<unsigned>(tenThousandths % 10000);
      std::memcpy(field + 6, kDigitPairs + 2 * (decimals / 100), 2);
      std::memcpy(field + 8, kDigitPairs + 2 * (decimals % 100), 2);
      field[5] = '.';
      unsigned whole = static_cast<unsigned>(tenThousandths / 10000);
      size_t i = 5;
      do {
        field[--i] = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole > 0);
      if (negative) field[--i] = '-';
      while (i > 0) field[--i] = ' ';
      return std::string(field, sizeof field);
    }
  }
  FixedDigits fixed;
  if (!RoundGridValue(value, fixed)) RoundAnyValue(value, fixed);
  std::string number = fixed.negative ? "-" : "";
  number += fixed.integer;
  std::string field;
  if (number.size() > 5) {
    field = "%" + number;
  } else {
    field.assign(5 - number.size(), ' ');
    field += number;
  }
  field += '.';
  field += fixed.decimals;
  return field;
}

std::string HexText(int32_t n) {
  std::string text;
  uint32_t value = static_cast<uint32_t>(n);
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value > 0);
  return text;
}

}  // namespace vek::reference
