/*
 * Checks the conversions between numbers and text and the narrowing of doubles to smaller types,
 * using tables of inputs with their exact expected results. The forms for output are compared
 * character by character, including sign place, padding and trailing blank. Reading is checked
 * both for the value and for how much of the text the number took. Values that do not fit their
 * target must end in a FatalStop exception, which StopOf turns into a Failure that a test can
 * compare. The tests share no state and can run in any order.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/fatal.h"

namespace vek {
namespace {

// Runs a conversion that must make a fatal stop and returns the failure it stopped with.
template <typename Call>
Failure StopOf(Call call) {
  // Catches FatalStop alone; another exception passes through and fails the test by itself.
  try {
    call();
  } catch (const FatalStop& stop) {
    return stop.failure;
  }
  // ADD_FAILURE does not leave the function, so a value must still be returned. It differs from
  // the kOverflow the callers expect, so their comparison fails too.
  ADD_FAILURE() << "no fatal stop";
  return Failure::kStop;
}

TEST(IntegerFormTest, SignPlaceDigitsAndTrailingBlank) {
  struct Case {
    int32_t n;
    const char* form;
  };
  // A number that is not negative has a blank where the minus sign would stand. INT32_MIN is here
  // because its magnitude, 2147483648, does not fit an int32_t and cannot be had by plain
  // negation.
  const Case cases[] = {
      {5, " 5 "},
      {-12, "-12 "},
      {0, " 0 "},
      {32767, " 32767 "},
      {-32768, "-32768 "},
      {INT32_MAX, " 2147483647 "},
      {INT32_MIN, "-2147483648 "},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerForm(c.n), c.form) << c.n;
}

TEST(SingleFormTest, SevenDigitsPlainOrScientific) {
  struct Case {
    float x;
    const char* form;
  };
  // Up to seven significant digits are kept. 16777215 has eight: 1.6777215 is halfway and goes up
  // to 1.677722, while 1.6777213 goes down to 1.677721. The plain form ends where it would need
  // more than seven integer digits or seven fraction places, so 9999999 is plain and 10000000
  // becomes 1E+07.
  const Case cases[] = {
      {12.052f, " 12.052 "},
      {2.0f, " 2 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.0000001f, " .0000001 "},
      {12345678.0f, " 1.234568E+07 "},
      {0.00000001f, " 1E-08 "},  // 9.99999993...E-09: the carry adds an exponent step
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {100.0f, " 100 "},
      {1200000.0f, " 1200000 "},
      {9999999.0f, " 9999999 "},
      {10000000.0f, " 1E+07 "},
      {-12345678.0f, "-1.234568E+07 "},
      {1234567.5f, " 1234568 "},  // exactly halfway: away from zero
      {-1234567.5f, "-1234568 "},
      {16777215.0f, " 1.677722E+07 "},
      {16777213.0f, " 1.677721E+07 "},
      {1.9999999f, " 2 "},       // 1.99999988...: carries into the integer digit
      {0.3f, " .3 "},            // .300000011...
      {0.000123f, " .000123 "},  // seven fraction places with the leading zeros
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},  // eight fraction places
      {2.5e-8f, " 2.5E-08 "},
      {1e38f, " 1E+38 "},  // 9.9999996...E+37
      {FLT_MAX, " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleForm(c.x), c.form) << c.x;
}

TEST(SingleFormTest, PageOffsetValues) {
  // The page.offset form INT(p / 256) + (p MOD 256) / 1000, worked in single precision.
  struct Case {
    int p;
    const char* form;
  };
  const Case cases[] = {{4660, " 18.052 "}, {512, " 2 "}, {255, " .255 "}, {257, " 1.001 "}};
  for (const Case& c : cases) {
    // The division and the remainder are taken on integers before the casts. For 4660 they give 18
    // and 52, hence 18 + 0.052. The sum must stay in float, since the rounding of single precision
    // is part of what is tested.
    float value = static_cast<float>(c.p / 256) + static_cast<float>(c.p % 256) / 1000.0f;
    EXPECT_EQ(SingleForm(value), c.form) << c.p;
  }
}

TEST(PictureFieldTest, FieldOfTenOrPercentForm) {
  struct Case {
    double value;
    const char* field;
  };
  // The field is ten characters wide with four decimals. "-1234.5000" just fills it; "-10000.0000"
  // would need eleven, so it gets a percent sign in front and its full length. The value 1e20 lies
  // beyond the range of a 64-bit integer, so scaling into one would fail here.
  const Case cases[] = {
      {0.5, "    0.5000"},
      {-0.5, "   -0.5000"},
      {16384, "16384.0000"},
      {-1234.5, "-1234.5000"},
      {12.34567, "   12.3457"},
      {123456.5, "%123456.5000"},
      {99999.99994, "99999.9999"},
      {100000, "%100000.0000"},
      {0, "    0.0000"},
      {-0.0, "    0.0000"},
      {-9999.5, "-9999.5000"},
      {-10000, "%-10000.0000"},
      {16400.25, "16400.2500"},
      {std::ldexp(1.0, 36), "%68719476736.0000"},
      {1e20, "%100000000000000000000.0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureField(c.value), c.field) << c.value;
}

TEST(PictureFieldTest, RoundsTheExactValueHalfAwayFromZero) {
  struct Case {
    double value;
    const char* field;
  };
  // 2048/65536 is 0.03125, exactly halfway between 0.0312 and 0.0313; rounding halves to even
  // would give 0.0312. Whether the field overflows is decided after rounding: 99999.99995422 fits
  // before it, but not as 100000.0000.
  const Case cases[] = {
      // Multiples of 1/65536, as coordinates are.
      {1 / 65536.0, "    0.0000"},     // 0.0000152...
      {4 / 65536.0, "    0.0001"},     // 0.0000610...
      {2048 / 65536.0, "    0.0313"},  // 0.03125 exactly
      {-2048 / 65536.0, "   -0.0313"},
      {-3 / 65536.0, "    0.0000"},                 // rounds to zero: no sign
      {99999 + 65533 / 65536.0, "%100000.0000"},    // 99999.99995422...
      {-(9999 + 65533 / 65536.0), "%-10000.0000"},  // the carry adds a place for the sign
      {16400 + 32768 / 65536.0, "16400.5000"},
      // Other doubles, judged on their exact binary value.
      {0.00005, "    0.0001"},  // 0.0000500000000000000023...
      {-0.00005, "   -0.0001"},
      {0.00004999, "    0.0000"},
      {-0.00004, "    0.0000"},
      {1.00005, "    1.0001"},      // 1.0000500000000001...
      {2.00005, "    2.0000"},      // 2.0000499999999998...
      {99999.99995, "99999.9999"},  // 99999.9999499999976...
      {123456789.123, "%123456789.1230"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureField(c.value), c.field) << c.value;
}

TEST(HexTextTest, UpperCaseWithoutLeadingZeros) {
  struct Case {
    int32_t n;
    const char* text;
  };
  // Negative numbers show their 32-bit two's complement pattern, so -256 gives FFFFFF00 and not a
  // minus sign with 100.
  const Case cases[] = {
      {0, "0"},
      {10, "A"},
      {255, "FF"},
      {4096, "1000"},
      {0x1234ABCD, "1234ABCD"},
      {-1, "FFFFFFFF"},
      {INT32_MIN, "80000000"},
      {-256, "FFFFFF00"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexText(c.n), c.text) << c.n;
}

TEST(NumberValueTest, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks, tabs and line ends are skipped even inside a number, so "1 e - 2" is 0.01. D serves as
  // an exponent letter like E. An exponent without digits is dropped and the number before it
  // kept: "1e+" is 1. A value too small for a double becomes 0 without a stop.
  const Case cases[] = {
      {"12abc", 12},    {"1 000", 1000},    {"- 5", -5},   {"1e3", 1000},
      {"abc", 0},       {"END", 0},         {".5", 0.5},   {"5.", 5},
      {"1.2.3", 1.2},   {"+7", 7},          {"3D2", 300},  {"", 0},
      {" \t\r\n", 0},   {"1\t2\r\n3", 123}, {"+ 7", 7},    {"-.5", -0.5},
      {"-", 0},         {".", 0},           {"--5", 0},    {"1e", 1},
      {"1e+", 1},       {"1 e - 2", 0.01},  {"2d-1", 0.2}, {"1E3.5", 1000},
      {"1.5e+2x", 150}, {"12,5", 12},       {"0x10", 0},  // no hexadecimal forms other than &H
      {"inf", 0},       {"nan", 0},         {"1e-400", 0}, {"1.7976931348623157e308", DBL_MAX},
      {"&H1F", 31},     {"&h ff", 255},     {"&O17", 15},  {"&o8", 0},
      {"&Hxyz", 0},     {"&17", 0},
  };
  // The comparison is exact, so a result one rounding step away from the literal fails.
  for (const Case& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberValueTest, TellsWhetherADigitWasReadAndTheNumberTookTheWholeText) {
  struct Case {
    std::string text;
    bool digit;
    bool whole;
  };
  // The text is a std::string so that the last case can hold a NUL byte: it counts as a leftover
  // character, and "12" followed by it is not whole. Trailing blanks do not count, so " 1 000 " is
  // whole.
  const Case cases[] = {
      {"12", true, true},     {" 1 000 ", true, true}, {"12abc", true, false},
      {"abc", false, false},  {"", false, false},      {"-", false, false},
      {".", false, false},    {".5", true, true},      {"5.", true, true},
      {"1.2.3", true, false}, {"1e3", true, true},     {"1e", true, false},
      {"1e+", true, false},   {"1E3.5", true, false},  {"2d-1", true, true},
      {"&HFF", true, true},   {"&Hxyz", false, false}, {"&H1G", true, false},
      {"&o8", false, false},  {"&17", false, false},   {std::string("12\0", 3), true, false},
  };
  for (const Case& c : cases) {
    const NumberReading reading = ReadNumber(c.text);
    EXPECT_EQ(reading.digit, c.digit) << '"' << c.text << '"';
    EXPECT_EQ(reading.whole, c.whole) << '"' << c.text << '"';
    EXPECT_EQ(reading.value, NumberValue(c.text)) << '"' << c.text << '"';
  }
}

// Short whole numbers are read without strtod: what it would read, up to the longest.
TEST(NumberValueTest, WholeNumbersOfEveryLengthAreWhatStrtodReads) {
  // From 16 digits on, a whole number can exceed 2^53 and need rounding to fit a double; twenty
  // nines exceed even an unsigned 64-bit integer. The lengths therefore cross both limits.
  for (size_t length = 1; length <= 20; ++length) {
    // For length 3 the four texts are 999, 100, 111 and 007, the last one with leading zeros.
    std::string nines(length, '9'), power(length, '0'), ones(length, '1'), seven(length, '0');
    power[0] = '1';
    seven.back() = '7';
    for (const std::string& digits : {nines, power, ones, seven}) {
      const double read = std::strtod(digits.c_str(), nullptr);
      EXPECT_EQ(NumberValue(digits), read) << digits;
      EXPECT_EQ(NumberValue(std::string(1, '-').append(digits)), -read) << digits;
      EXPECT_EQ(NumberValue(std::string("+ ").append(digits).append("x")), read) << digits;
    }
  }
}

// Tested through the sign bit because -0.0 == 0.0 holds, so EXPECT_EQ would not notice the
// difference.
TEST(NumberValueTest, NoNegativeZero) { EXPECT_FALSE(std::signbit(NumberValue("-0"))); }

TEST(NumberValueTest, BeyondTheRangeOverflows) {
  // DBL_MAX is about 1.797e308, so 1.8e308 lies just beyond it. The last text has 300 hexadecimal
  // digits, almost 2^1200, where a double ends below 2^1024.
  const std::string texts[] = {
      "1e400",
      "-1e400",
      "1.8e308",
      std::string("1").append(400, '0'),
      std::string("&H").append(300, 'F'),
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(StopOf([&] { NumberValue(text); }), Failure::kOverflow) << text;
  }
}

TEST(ToIntegerTest, NearestWithHalvesToEven) {
  struct Case {
    double x;
    int16_t n;
  };
  // -32768.5 is halfway between -32769 and -32768 and goes to the even -32768, which still fits.
  // Checking the range before rounding would refuse it.
  const Case cases[] = {
      {2.5, 2},     {3.5, 4},         {-2.5, -2},       {-3.5, -4},         {0.5, 0},
      {-0.5, 0},    {1.5, 2},         {2.4999, 2},      {2.5000001, 3},     {-2.5000001, -3},
      {-1e-300, 0}, {32767.4, 32767}, {32766.5, 32766}, {-32768.5, -32768}, {-32768.4, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInteger(c.x), c.n) << c.x;
}

TEST(ToIntegerTest, OutsideTheRangeAfterRoundingOverflows) {
  // 32767.5 goes to the even 32768 and is out of range. Comparisons with NaN are false, so a range
  // test that looks for values too small or too large would let it through.
  const double values[] = {32767.5,
                           32768,
                           -32768.6,
                           -32769.5,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double x : values) EXPECT_EQ(StopOf([&] { ToInteger(x); }), Failure::kOverflow) << x;
}

TEST(ToInteger32Test, SameRuleWithTheWiderRange) {
  struct Case {
    double x;
    int32_t n;
  };
  const Case cases[] = {
      {2.5, 2},
      {-3.5, -4},
      {40000.5, 40000},
      {2147483647.4, 2147483647},
      {2147483646.5, 2147483646},
      {-2147483648.5, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInteger32(c.x), c.n) << c.x;
  // The limits follow the same pattern: 2147483647.5 rounds to the even 2147483648, one too many,
  // and -2147483648.51 is past the half and rounds to -2147483649.
  const double beyond[] = {2147483647.5, 2147483648.0, -2147483648.51, 1e19};
  for (double x : beyond) EXPECT_EQ(StopOf([&] { ToInteger32(x); }), Failure::kOverflow) << x;
}

TEST(ToSingleTest, NearestFloatUpToTheEdgeOfTheRange) {
  // Halfway between FLT_MAX and 2^128 rounds up to 2^128, which a float cannot hold.
  const double halfway = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  struct Case {
    double x;
    float f;
  };
  // The neighbours of the halfway value on the side of zero still round to FLT_MAX. A value too
  // small for a float becomes 0 and is no stop.
  const Case cases[] = {
      {0.1, 0.1f},
      {-12.052, -12.052f},
      {FLT_MAX, FLT_MAX},
      {std::nextafter(halfway, 0.0), FLT_MAX},
      {-std::nextafter(halfway, 0.0), -FLT_MAX},
      {1e-50, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ToSingle(c.x), c.f) << c.x;
  const double beyond[] = {halfway, -halfway, 1e39, std::numeric_limits<double>::infinity()};
  for (double x : beyond) EXPECT_EQ(StopOf([&] { ToSingle(x); }), Failure::kOverflow) << x;
}

}  // namespace
}  // namespace vek
