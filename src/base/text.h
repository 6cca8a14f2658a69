// Text conventions: how numbers are written and read, and how a real becomes an integer. The
// channels that write the forms: channel.h; the items whose numbers are read: items.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vek {

// Number form of an integer: "-" or a blank, the digits, one blank (5 -> " 5 ", -12 -> "-12 ").
std::string IntegerForm(int32_t n);
// The same form written into a block, of which the returned count of characters is the form;
// the rest of the block is scratch, so that a channel can copy the block in one piece.
size_t WriteIntegerForm(int32_t n, char (&block)[16]);
// Inline for 0 to 999 without their sign, most numbers of a report: counts, ranges, colours
// and record bytes.
struct SmallIntegerForm {
  char text[7];  // a blank, the digits, a blank
  uint8_t size;
};
extern const std::array<SmallIntegerForm, 1000> kSmallIntegerForms;
inline size_t WriteIntegerFormInline(int32_t n, char (&block)[16]) {
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  if (magnitude >= 1000) return WriteIntegerForm(n, block);
  const SmallIntegerForm& form = kSmallIntegerForms[magnitude];
  std::memcpy(block, form.text, sizeof form);
  block[0] = n < 0 ? '-' : ' ';
  return form.size;
}

// Number form of a 32-bit real: 7 significant digits, no 0 before the period, scientific form
// outside 1e-7 .. 1e7 (12.052 -> " 12.052 ", 0.5 -> " .5 ", 12345678 -> " 1.234568E+07 ").
std::string SingleForm(float x);
size_t WriteSingleForm(float x, char (&block)[16]);

// The number field "#####.####" of a picture: 10 characters, or "%" and the whole number when
// the integer digits and the sign need more than 5 places.
std::string PictureField(double value);
// The field written into a block when it is the 10 characters of a value on the 1/65536 grid
// within the 5 places (every report coordinate); 0 for any other value.
size_t WritePictureField(double value, char (&block)[16]);

// Upper-case hexadecimal digits without leading zeros; negatives as 32-bit two's complement.
std::string HexText(int32_t n);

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
