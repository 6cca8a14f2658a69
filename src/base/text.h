// Text conventions: how numbers are written and read, and how a real becomes an integer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// Number form of an integer: "-" or a blank, the digits, one blank (5 -> " 5 ", -12 -> "-12 ").
std::string IntegerForm(int32_t n);

// Number form of a 32-bit real: 7 significant digits, no 0 before the period, scientific form
// outside 1e-7 .. 1e7 (12.052 -> " 12.052 ", 0.5 -> " .5 ", 12345678 -> " 1.234568E+07 ").
std::string SingleForm(float x);

// The number field "#####.####" of a picture: 10 characters, or "%" and the whole number when
// the integer digits and the sign need more than 5 places.
std::string PictureField(double value);

// Upper-case hexadecimal digits without leading zeros; negatives as 32-bit two's complement.
std::string HexText(int32_t n);

// The number value of an argument item: blanks, tabs, CR and LF ignored anywhere, optional sign,
// digits with one period, optional E or D exponent; the rest is ignored. Fatal "Overflow"
// beyond the 64-bit range.
double NumberValue(std::string_view text);

// Nearest integer, halves to the even neighbour; fatal "Overflow" outside the 16-bit range.
int16_t ToInteger(double x);
// The same rule for the 32-bit range.
int32_t ToInteger32(double x);

// Nearest 32-bit real; fatal "Overflow" when the value is beyond the 32-bit range.
float ToSingle(double x);

}  // namespace vek
