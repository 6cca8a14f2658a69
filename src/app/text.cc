#include "app/text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/fatal.h"

namespace vek {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  char decimals[8];
  std::snprintf(decimals, sizeof decimals, "%04u", static_cast<unsigned>(tenThousandths % 10000u));
  out.decimals = decimals;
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

}  // namespace

std::string IntegerForm(int32_t n) {
  std::string text = n < 0 ? "" : " ";
  text += std::to_string(n);
  text += ' ';
  return text;
}

std::string SingleForm(float x) {
  if (x == 0.0f) return " 0 ";
  std::string text = std::signbit(x) ? "-" : " ";
  if (std::isnan(x)) return " NAN ";
  if (std::isinf(x)) return text + "INF ";

  // The exact expansion, so that the first dropped digit decides the rounding.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(x)));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  if (buffer[8] >= '5' && !IncrementDigits(digits)) {
    digits = "1000000";
    ++exponent;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  int count = static_cast<int>(digits.size());

  int fractionLength = count - 1 - exponent;
  if (exponent <= 6 && fractionLength <= 7) {
    if (exponent >= 0) {
      int integerLength = exponent + 1;
      if (count <= integerLength) {
        text += digits;
        text.append(static_cast<size_t>(integerLength - count), '0');
      } else {
        text.append(digits, 0, static_cast<size_t>(integerLength));
        text += '.';
        text.append(digits, static_cast<size_t>(integerLength));
      }
    } else {
      text += '.';
      text.append(static_cast<size_t>(-exponent - 1), '0');
      text += digits;
    }
  } else {
    text += digits[0];
    if (count > 1) {
      text += '.';
      text.append(digits, 1);
    }
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += power;
  }
  text += ' ';
  return text;
}

std::string PictureField(double value) {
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

std::string HexText(int32_t n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(static_cast<uint32_t>(n)));
  return buffer;
}

double NumberValue(std::string_view text) {
  size_t at = 0;
  // The next character that is not a blank, tab, CR or LF; 0 at the end of the text.
  auto peek = [&]() -> char {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
      ++at;
    }
    return at < text.size() ? text[at] : '\0';
  };

  if (peek() == '&') {
    ++at;
    char base = peek();
    int radix = (base == 'H' || base == 'h') ? 16 : (base == 'O' || base == 'o') ? 8 : 0;
    if (radix == 0) return 0.0;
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
      ++at;
    }
    if (std::isinf(value)) Fail(Failure::kOverflow);
    return value;
  }

  // A copy without the ignored characters, in the form strtod reads.
  std::string number;
  char c = peek();
  if (c == '+' || c == '-') {
    number += c;
    ++at;
  }
  bool anyDigit = false;
  bool period = false;
  for (c = peek(); IsDigit(c) || (c == '.' && !period); c = peek()) {
    anyDigit = anyDigit || c != '.';
    period = period || c == '.';
    number += c;
    ++at;
  }
  if (!anyDigit) return 0.0;
  c = peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    number += 'e';
    ++at;
    c = peek();
    if (c == '+' || c == '-') {
      number += c;
      ++at;
    }
    for (c = peek(); IsDigit(c); c = peek()) {
      number += c;
      ++at;
    }
  }
  double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) Fail(Failure::kOverflow);
  return value == 0.0 ? 0.0 : value;  // no negative zero
}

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
