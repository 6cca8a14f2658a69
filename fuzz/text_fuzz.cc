// Fuzz target: an argument item of arbitrary bytes through NumberValue, the conversions to
// integers and reals, and the number forms that write the results back.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/fatal.h"
#include "base/text.h"
#include "fuzz/fuzz_support.h"

namespace vek {

namespace {

enum class Outcome { kConverted, kOverflow, kOtherStop };

// Runs f; "Overflow" is the one defined refusal of a value that does not fit.
template <typename F>
Outcome Convert(F f) {
  try {
    f();
    return Outcome::kConverted;
  } catch (const FatalStop& stop) {
    return stop.failure == Failure::kOverflow ? Outcome::kOverflow : Outcome::kOtherStop;
  }
}

}  // namespace

int FuzzNumberText(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  double value = 0;
  try {
    value = NumberValue(text);
  } catch (const FatalStop& stop) {
    if (stop.failure != Failure::kOverflow)
      return fuzz::Broken("NumberValue stopped, not Overflow");
    return 0;
  }
  if (!std::isfinite(value)) return fuzz::Broken("NumberValue gave no finite number");

  int16_t integer = 0;
  Outcome outcome = Convert([&] { integer = ToInteger(value); });
  if (outcome == Outcome::kOtherStop) return fuzz::Broken("ToInteger stopped, not Overflow");
  if (outcome == Outcome::kConverted) {
    if (std::fabs(value - integer) > 0.5) return fuzz::Broken("ToInteger not the nearest");
    // The number form reads back as the same number.
    if (NumberValue(IntegerForm(integer)) != integer) return fuzz::Broken("IntegerForm");
  } else if (std::fabs(value) < 32767.5) {
    return fuzz::Broken("ToInteger refused a 16-bit value");
  }
  int32_t wide = 0;
  outcome = Convert([&] { wide = ToInteger32(value); });
  if (outcome == Outcome::kOtherStop) return fuzz::Broken("ToInteger32 stopped, not Overflow");
  if (outcome == Outcome::kConverted) {
    if (std::fabs(value - wide) > 0.5) return fuzz::Broken("ToInteger32 not the nearest");
    if (NumberValue(IntegerForm(wide)) != wide) return fuzz::Broken("IntegerForm of 32 bits");
    (void)HexText(wide);
  } else if (std::fabs(value) < 2147483647.5) {
    return fuzz::Broken("ToInteger32 refused a 32-bit value");
  }
  float single = 0;
  outcome = Convert([&] { single = ToSingle(value); });
  if (outcome == Outcome::kOtherStop) return fuzz::Broken("ToSingle stopped, not Overflow");
  if (outcome == Outcome::kConverted) {
    if (!std::isfinite(single)) return fuzz::Broken("ToSingle gave no finite number");
    (void)SingleForm(single);
  }
  std::string field = PictureField(value);
  if (field.size() != 10 && field.front() != '%') return fuzz::Broken("picture field width");
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzNumberText(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
