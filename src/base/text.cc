#include "base/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/fatal.h"

namespace vek {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000,
                                     10000000000000000000u};

// Decimal digits of v, at least 1.
int DigitCount(uint64_t v) {
  int n = 1;
  while (n < 20 && v >= kPowersOfTen[n]) ++n;
  return n;
}

// Writes the digits of v, which has exactly count digits, ending before end.
void PutDigits(uint64_t v, int count, char* end) {
  for (; count >= 2; count -= 2, v /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
  }
  if (count == 1) end[-1] = static_cast<char>('0' + v);
}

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

// Nearest integer, halves to the even neighbour. x - floor(x) is exact for every double that
// has a fraction, so the comparison with 0.5 judges the true value.
double RoundHalfEven(double x) {
  double below = std::floor(x);
  double rest = x - below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) below += 1.0;
  return below;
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
  if (m == 0) return false;
  const int zeros = std::min(std::countr_zero(m), e < 0 ? -e : 0);
  m >>= zeros;
  e += zeros;
  if (e >= 0) {
    if (e > 39) return false;
    uint64_t value = m << e;  // below 2^63
    exponent = DigitCount(value) - 1;
    digits =
        exponent >= 7 ? value / kPowersOfTen[exponent - 7] : value * kPowersOfTen[7 - exponent];
    return true;
  }
  const int shift = -e;
  // Below 10^7 * 2^37 before each step, so that ten times it stays inside 64 bits.
  if (shift > 37) return false;
  uint64_t whole = m >> shift;
  int q = 7;
  if (whole > 0) q = 7 - (DigitCount(whole) - 1);
  uint64_t product = m * kPowersOfTen[q];
  while ((product >> shift) < kLow) {
    product *= 10;
    ++q;
  }
  digits = product >> shift;
  exponent = 7 - q;
  return digits < kHigh;
}

// Writes the 7 digits of v < 10^7 at out.
void PutSeven(uint32_t v, char* out) {
  out[0] = static_cast<char>('0' + v / 1000000);
  const uint32_t rest = v % 1000000;
  std::memcpy(out + 1, kDigitPairs + 2 * (rest / 10000), 2);
  std::memcpy(out + 3, kDigitPairs + 2 * (rest / 100 % 100), 2);
  std::memcpy(out + 5, kDigitPairs + 2 * (rest % 100), 2);
}

// The 7 significant digits of a positive finite x, the first dropped digit rounding away from
// zero, and the decimal exponent; what the exact expansion gives, without printing it.
bool SevenDigits(float x, char* out, int& exponent) {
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
  PutSeven(static_cast<uint32_t>(seven), out);
  return true;
}
}  // namespace

namespace {
constexpr auto kSmallForms = [] {
  std::array<SmallIntegerForm, 1000> forms{};
  for (unsigned n = 0; n < 1000; ++n) {
    SmallIntegerForm& f = forms[n];
    const unsigned digits = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    f.text[0] = ' ';
    for (unsigned i = digits, rest = n; i > 0; --i, rest /= 10) {
      f.text[i] = static_cast<char>('0' + rest % 10);
    }
    f.text[digits + 1] = ' ';
    f.size = static_cast<uint8_t>(digits + 2);
  }
  return forms;
}();

constexpr auto kFractions = [] {
  std::array<FractionForm, 1000> fractions{};
  for (unsigned n = 1; n < 1000; ++n) {
    FractionForm& f = fractions[n];
    f.text[0] = '.';
    f.text[1] = static_cast<char>('0' + n / 100);
    f.text[2] = static_cast<char>('0' + n / 10 % 10);
    f.text[3] = static_cast<char>('0' + n % 10);
    f.size = n % 10 != 0 ? 4 : n % 100 != 0 ? 3 : 2;
  }
  return fractions;
}();

}  // namespace

// Declared extern in the header: one table of each for every channel.
constexpr std::array<SmallIntegerForm, 1000> kSmallIntegerForms = kSmallForms;
constexpr std::array<FractionForm, 1000> kFractionForms = kFractions;

char* PutLargeIntegerForm(int32_t n, char* out) {
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  if (magnitude < 1000) return PutIntegerForm(n, out);
  const int digits = DigitCount(magnitude);
  out[0] = n < 0 ? '-' : ' ';
  PutDigits(magnitude, digits, out + 1 + digits);
  out[digits + 1] = ' ';
  return out + digits + 2;
}

std::string IntegerForm(int32_t n) {
  char block[kFormRoom];
  return std::string(block, PutIntegerForm(n, block));
}

namespace {

// The 7 digits of the exact expansion the slow way, for the values the integer route cannot
// take: the first dropped digit decides the rounding.
void SevenDigitsPrinted(float x, char* digits, int& exponent) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", static_cast<double>(x));
  std::string first(1, buffer[0]);
  first.append(buffer + 2, 6);
  exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  if (buffer[8] >= '5' && !IncrementDigits(first)) {
    first = "1000000";
    ++exponent;
  }
  std::memcpy(digits, first.data(), 7);
}

}  // namespace

char* PutSingleForm(float x, char* block) {
  if (x == 0.0f) {
    std::memcpy(block, " 0 ", 3);
    return block + 3;
  }
  const char sign = std::signbit(x) ? '-' : ' ';
  if (std::isnan(x)) {
    std::memcpy(block, " NAN ", 5);
    return block + 5;
  }
  if (std::isinf(x)) {
    block[0] = sign;
    std::memcpy(block + 1, "INF ", 4);
    return block + 5;
  }
  const float magnitude = std::fabs(x);
  // A whole number of at most 7 digits is its integer form.
  if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    char* end = PutIntegerForm(static_cast<int32_t>(magnitude), block);
    block[0] = sign;
    return end;
  }

  // The digits with room behind them, so that every piece below is copied in 8 bytes.
  char digits[16];
  std::memset(digits + 7, '0', 9);
  int exponent = 0;
  if (!SevenDigits(magnitude, digits, exponent)) SevenDigitsPrinted(magnitude, digits, exponent);
  int count = 7;
  while (count > 1 && digits[count - 1] == '0') --count;

  // At most 14 characters: a sign, 7 digits, a period, "E+dd" and a blank. The 8-byte copies
  // end within 16 bytes of the block: their ends are bounded by the limits of each form.
  block[0] = sign;
  size_t n = 1;
  const int fractionLength = count - 1 - exponent;
  if (exponent <= 6 && fractionLength <= 7) {
    if (exponent >= 0) {
      const size_t integerLength = static_cast<size_t>(exponent) + 1;
      // The digits behind the count are zeros: up to the period, which the form leaves out.
      std::memcpy(block + 1, digits, 8);
      if (static_cast<size_t>(count) <= integerLength) {
        n += integerLength;
      } else {
        block[1 + integerLength] = '.';
        std::memcpy(block + 2 + integerLength, digits + integerLength, 8);
        n += static_cast<size_t>(count) + 1;
      }
    } else {
      const size_t zeros = static_cast<size_t>(-exponent - 1);
      block[1] = '.';
      std::memset(block + 2, '0', 6);
      std::memcpy(block + 2 + zeros, digits, 8);
      n += 1 + zeros + static_cast<size_t>(count);
    }
  } else {
    block[1] = digits[0];
    n = 2;
    if (count > 1) {
      block[2] = '.';
      std::memcpy(block + 3, digits + 1, 8);
      n += static_cast<size_t>(count);
    }
    // Single-precision exponents have two digits.
    const int power = exponent < 0 ? -exponent : exponent;
    block[n++] = 'E';
    block[n++] = exponent < 0 ? '-' : '+';
    std::memcpy(block + n, kDigitPairs + 2 * power, 2);
    n += 2;
  }
  block[n++] = ' ';
  return block + n;
}

std::string SingleForm(float x) {
  char block[kFormRoom];
  return std::string(block, PutSingleForm(x, block));
}

char* PutPictureField(double value, char* block) {
  // Report coordinates: on the 1/65536 grid and within the 5 places.
  const double scaled = value * 65536.0;
  if (!(std::fabs(scaled) <= 99999.0 * 65536.0)) return nullptr;
  const int64_t k = static_cast<int64_t>(scaled);
  if (static_cast<double>(k) != scaled) return nullptr;
  return PutGridPictureField(k, block);
}

char* PutAnyGridPictureField(int64_t k, char* block) {
  const uint64_t magnitude = k < 0 ? 0u - static_cast<uint64_t>(k) : static_cast<uint64_t>(k);
  const GridDigits digits = SplitGridSteps(magnitude);
  const bool negative = k < 0 && (digits.whole | digits.decimals) != 0;
  if (digits.whole >= (negative ? 10000u : 100000u)) return nullptr;
  PutGridDigits(digits, block);
  // The leading zeros become blanks, the last before the digits the sign.
  int zeros = 0;
  while (zeros < 4 && block[zeros] == '0') block[zeros++] = ' ';
  if (negative) block[zeros - 1] = '-';
  return block + 10;
}

std::string PictureField(double value) {
  char block[kFormRoom];
  if (char* end = PutPictureField(value, block)) return std::string(block, end);
  if (!std::isfinite(value)) {
    return std::string("%") + (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF");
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

std::string GridPictureField(int64_t steps) {
  return PictureField(static_cast<double>(steps) / 65536.0);
}

char* PutLongHexText(uint32_t n, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* const end = out + (std::bit_width(n | 1u) + 3) / 4;
  char* at = end;
  do {
    *--at = kDigits[n & 15];
    n >>= 4;
  } while (n != 0);
  return end;
}

std::string HexText(int32_t n) {
  char text[kFormRoom];
  return std::string(text, PutHexText(static_cast<uint32_t>(n), text));
}

NumberReading ReadNumber(std::string_view text) {
  NumberReading reading;
  // Most items are a whole number alone, maybe signed: up to 15 digits are exact in a double,
  // as strtod would give them.
  {
    const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    uint64_t whole = 0;
    size_t end = first;
    while (end < text.size() && end - first < 15 && IsDigit(text[end])) {
      whole = whole * 10 + static_cast<uint64_t>(text[end] - '0');
      ++end;
    }
    if (end == text.size() && end > first) {
      const double value = static_cast<double>(whole);
      reading.value = first == 1 && text[0] == '-' && whole != 0 ? -value : value;
      reading.digit = true;
      reading.whole = true;
      return reading;
    }
  }
  size_t at = 0;
  // The next character that is not a blank, tab, CR or LF; 0 at the end of the text.
  auto peek = [&]() -> char {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
      ++at;
    }
    return at < text.size() ? text[at] : '\0';
  };
  auto atEnd = [&] {
    (void)peek();
    return at == text.size();
  };

  if (peek() == '&') {
    ++at;
    char base = peek();
    int radix = (base == 'H' || base == 'h') ? 16 : (base == 'O' || base == 'o') ? 8 : 0;
    if (radix == 0) return reading;
    ++at;
    double value = 0.0;
    for (;;) {
      char c = peek();
      int digit = IsDigit(c)                            ? c - '0'
                  : radix == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : radix == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                        : -1;
      if (digit < 0 || digit >= radix) break;
      value = value * radix + digit;
      reading.digit = true;
      ++at;
    }
    if (std::isinf(value)) Fail(Failure::kOverflow);
    reading.value = value;
    reading.whole = reading.digit && atEnd();
    return reading;
  }

  // A copy without the ignored characters, in the form strtod reads.
  std::string number;
  char c = peek();
  if (c == '+' || c == '-') {
    number += c;
    ++at;
  }
  bool period = false;
  // A whole number of up to 15 digits is exact in a double, as strtod would give it.
  uint64_t whole = 0;
  int wholeDigits = 0;
  for (c = peek(); IsDigit(c) || (c == '.' && !period); c = peek()) {
    reading.digit = reading.digit || c != '.';
    period = period || c == '.';
    if (!period && wholeDigits < 16) {
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
      ++wholeDigits;
    }
    number += c;
    ++at;
  }
  if (!reading.digit) return reading;
  // An exponent letter without digits after it is no part of the number.
  bool exponentWhole = true;
  c = peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    number += 'e';
    ++at;
    c = peek();
    if (c == '+' || c == '-') {
      number += c;
      ++at;
    }
    exponentWhole = false;
    for (c = peek(); IsDigit(c); c = peek()) {
      number += c;
      exponentWhole = true;
      ++at;
    }
    wholeDigits = 16;
  }
  double value = 0.0;
  if (!period && wholeDigits <= 15) {
    value = static_cast<double>(whole);
    if (number[0] == '-') value = -value;
  } else {
    value = std::strtod(number.c_str(), nullptr);
  }
  if (std::isinf(value)) Fail(Failure::kOverflow);
  reading.value = value == 0.0 ? 0.0 : value;  // no negative zero
  reading.whole = exponentWhole && atEnd();
  return reading;
}

double NumberValue(std::string_view text) { return ReadNumber(text).value; }

int16_t ToInteger(double x) {
  double rounded = RoundHalfEven(x);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) Fail(Failure::kOverflow);
  return static_cast<int16_t>(rounded);
}

int32_t ToInteger32(double x) {
  double rounded = RoundHalfEven(x);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) Fail(Failure::kOverflow);
  return static_cast<int32_t>(rounded);
}

float ToSingle(double x) {
  if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  // Halfway between FLT_MAX and 2^128 rounds to the even neighbour 2^128, which is beyond range.
  const double kBeyond = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  double magnitude = std::fabs(x);
  if (magnitude >= kBeyond) Fail(Failure::kOverflow);
  if (magnitude > FLT_MAX) return x < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(x);
}

}  // namespace vek
