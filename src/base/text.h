// Text conventions: how numbers are written and read, and how a real becomes an integer. The
// channels that write the forms: channel.h; the items whose numbers are read: items.h.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vek {

// The number forms, each written at out, which has room for kFormRoom bytes (some pieces are
// copied 8 bytes at a time, past the end of the form); each returns the end of the form. A
// channel writes them straight into its buffer.
inline constexpr size_t kFormRoom = 32;

// Number form of an integer: "-" or a blank, the digits, one blank (5 -> " 5 ", -12 -> "-12 ").
char* PutIntegerForm(int32_t n, char* out);
// Inline for 0 to 999 without their sign, most numbers of a report: counts, ranges, colours
// and record bytes.
struct SmallIntegerForm {
  char text[7];  // a blank, the digits, a blank
  uint8_t size;
};
extern const std::array<SmallIntegerForm, 1000> kSmallIntegerForms;
char* PutLargeIntegerForm(int32_t n, char* out);
inline char* PutIntegerForm(int32_t n, char* out) {
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  if (magnitude >= 1000) return PutLargeIntegerForm(n, out);
  const SmallIntegerForm& form = kSmallIntegerForms[magnitude];
  std::memcpy(out, form.text, sizeof form);
  out[0] = n < 0 ? '-' : ' ';
  return out + form.size;
}
std::string IntegerForm(int32_t n);

// Number form of a 32-bit real: 7 significant digits, no 0 before the period, scientific form
// outside 1e-7 .. 1e7 (12.052 -> " 12.052 ", 0.5 -> " .5 ", 12345678 -> " 1.234568E+07 ").
char* PutSingleForm(float x, char* out);
std::string SingleForm(float x);
// The same form of whole + thousandths / 1000 in single precision, for whole below 4096 and
// thousandths below 1000, where the 7 digits hold it exactly: " 18.052 ", " .2 ", " 7 ".
// Inline, as the report writes one for every element.
struct FractionForm {
  char text[4];  // the period and up to 3 digits, trailing zeros dropped; none for 0
  uint8_t size;
};
extern const std::array<FractionForm, 1000> kFractionForms;
inline char* PutThousandthsForm(uint32_t whole, uint32_t thousandths, char* out) {
  // The integer form of the whole number, with no 0 before the period, and the fraction's
  // digits in place of its last blank.
  char* at = out + 1;
  if (whole > 0 || thousandths == 0) at = PutIntegerForm(static_cast<int32_t>(whole), out) - 1;
  out[0] = ' ';
  const FractionForm& fraction = kFractionForms[thousandths % 1000];
  std::memcpy(at, fraction.text, sizeof fraction.text);
  at += fraction.size;
  *at = ' ';
  return at + 1;
}

// The number field "#####.####" of a picture: 10 characters, or "%" and the whole number when
// the integer digits and the sign need more than 5 places.
std::string PictureField(double value);
// The field of a value on the 1/65536 grid within the 5 places (every report coordinate but
// those far west or south); nullptr, with nothing written, for any other value.
char* PutPictureField(double value, char* out);
// The same for the value steps / 65536, as the report's coordinates come: PutGridPictureField
// below, and this for any steps.
char* PutAnyGridPictureField(int64_t steps, char* out);
// steps / 65536 rounded to ten-thousandths.
struct GridDigits {
  uint64_t whole;
  uint32_t decimals;
};
// steps / 65536 is whole + part / 65536, and part / 65536 in ten-thousandths is part * 625 / 4096
// exactly; halves round up, at the top into the whole number.
inline GridDigits SplitGridSteps(uint64_t steps) {
  GridDigits digits{steps >> 16, static_cast<uint32_t>(((steps & 0xFFFF) * 625 + 2048) >> 12)};
  if (digits.decimals == 10000) {
    ++digits.whole;
    digits.decimals = 0;
  }
  return digits;
}
// "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// "#####.####" with leading zeros, for a whole number below 100000.
inline void PutGridDigits(GridDigits digits, char* out) {
  const uint32_t whole = static_cast<uint32_t>(digits.whole);
  const uint32_t rest = whole % 10000;
  out[0] = static_cast<char>('0' + whole / 10000);
  std::memcpy(out + 1, kDigitPairs + 2 * (rest / 100), 2);
  std::memcpy(out + 3, kDigitPairs + 2 * (rest % 100), 2);
  out[5] = '.';
  std::memcpy(out + 6, kDigitPairs + 2 * (digits.decimals / 100), 2);
  std::memcpy(out + 8, kDigitPairs + 2 * (digits.decimals % 100), 2);
}
// Inline for 10000 to 99999.9999, the 5 integer digits that nearly all coordinates of a scenery
// have: no sign and no blank.
inline char* PutGridPictureField(int64_t steps, char* out) {
  constexpr int64_t kLow = int64_t{10000} << 16;
  constexpr int64_t kHigh = (int64_t{99999} << 16) + 65533;  // from here on 100000 or more
  if (steps < kLow || steps >= kHigh) return PutAnyGridPictureField(steps, out);
  PutGridDigits(SplitGridSteps(static_cast<uint64_t>(steps)), out);
  return out + 10;
}
// The field of steps / 65536 for those it cannot write.
std::string GridPictureField(int64_t steps);

// Upper-case hexadecimal digits without leading zeros; negatives as 32-bit two's complement.
std::string HexText(int32_t n);
// Inline for a 16-bit value, as the report writes one for every element: the four digits are
// made in one word, a byte for each, and the leading zeros shifted out.
char* PutLongHexText(uint32_t n, char* out);
inline char* PutHexText(uint32_t n, char* out) {
  if (n > 0xFFFF) return PutLongHexText(n, out);
  uint32_t v = (n | n << 8) & 0x00FF00FFu;
  v = (v | v << 4) & 0x0F0F0F0Fu;  // the last digit in the lowest byte
  // "0" to "9", and 7 more from "A" on.
  v += 0x30303030u + ((v + 0x06060606u) >> 4 & 0x01010101u) * 7;
  const int digits = (std::bit_width(n | 1u) + 3) / 4;
  if constexpr (std::endian::native == std::endian::little) {
    v = __builtin_bswap32(v) >> 8 * (4 - digits);
  } else {
    v <<= 8 * (4 - digits);
  }
  std::memcpy(out, &v, 4);
  return out + digits;
}

// What the number rules read of an argument item: blanks, tabs, CR and LF ignored anywhere,
// optional sign, digits with one period, optional E or D exponent (or &H and &O digits); the
// rest is ignored. Fatal "Overflow" beyond the 64-bit range.
struct NumberReading {
  double value = 0;    // 0 without a digit
  bool digit = false;  // a digit was read
  bool whole = false;  // the number took the whole text
};
NumberReading ReadNumber(std::string_view text);
// The number value of an argument item, by the rules of ReadNumber.
double NumberValue(std::string_view text);

// Nearest integer, halves to the even neighbour; fatal "Overflow" outside the 16-bit range.
int16_t ToInteger(double x);
// The same rule for the 32-bit range.
int32_t ToInteger32(double x);

// Nearest 32-bit real; fatal "Overflow" when the value is beyond the 32-bit range.
float ToSingle(double x);

}  // namespace vek
