// The number forms against the plain forms kept in the test kit, on every value where the domain
// allows and on millions of values spread over it where it does not.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/channel.h"
#include "base/text.h"
#include "scenery/encoding.h"
#include "testkit/reference_forms.h"

namespace vek {
namespace {

// A deterministic spread of 64-bit patterns.
uint64_t Mix(uint64_t k) {
  k += 0x9E3779B97F4A7C15u;
  k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9u;
  k = (k ^ (k >> 27)) * 0x94D049BB133111EBu;
  return k ^ (k >> 31);
}

// Counts the values whose form differs and remembers the first, so that a fault shows one
// example instead of millions of failures.
struct Mismatches {
  uint64_t count = 0;
  std::string first;
  void Check(const std::string& got, const std::string& want, const std::string& value) {
    if (got == want) return;
    if (count++ == 0) first = value + ": \"" + got + "\", want \"" + want + "\"";
  }
};

TEST(FormsAgainstReferenceTest, IntegerFormOfEverySixteenBitValueAndSpreadOver32Bits) {
  Mismatches m;
  for (int32_t n = -32768; n <= 32767; ++n) {
    m.Check(IntegerForm(n), reference::IntegerForm(n), std::to_string(n));
  }
  for (uint64_t k = 0; k < 2000000; ++k) {
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(Mix(k)));
    m.Check(IntegerForm(n), reference::IntegerForm(n), std::to_string(n));
  }
  for (int32_t n : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    -1000000000, 999999999, 1000000000, -999, -1000, 999, 1000}) {
    m.Check(IntegerForm(n), reference::IntegerForm(n), std::to_string(n));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

TEST(FormsAgainstReferenceTest, SingleFormOfPageOffsetsWholeNumbersAndSpreadBitPatterns) {
  Mismatches m;
  auto check = [&m](float x) {
    m.Check(SingleForm(x), reference::SingleForm(x),
            std::to_string(std::bit_cast<uint32_t>(x)) + " (bits)");
  };
  // Every offset of a file of up to 1 MiB; the report writes them with the form of its own below.
  for (uint32_t p = 0; p < (1u << 20); ++p) check(PageOffset(p));
  // Whole numbers up to and past 10^7, where the form turns scientific.
  for (int32_t n = 0; n < 300000; ++n) {
    check(static_cast<float>(n));
    check(static_cast<float>(-n));
    check(static_cast<float>(9850000 + 2 * n));
  }
  // Every pattern of bits in steps: subnormals, NaNs, infinities and everything between.
  for (uint64_t bits = 0; bits < (1ull << 32); bits += 4093) {
    check(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  }
  for (uint64_t k = 0; k < 500000; ++k) {
    check(std::bit_cast<float>(static_cast<uint32_t>(Mix(k))));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

// The report's page.offset form, and the thousandths form under it beyond the 256 of a page.
TEST(FormsAgainstReferenceTest, PageOffsetAndThousandthsForms) {
  Mismatches m;
  char block[kFormRoom];
  for (uint32_t p = 0; p < (1u << 20) + 5000; ++p) {
    m.Check(std::string(block, PutPageOffsetForm(p, block)), reference::SingleForm(PageOffset(p)),
            std::to_string(p));
  }
  for (uint32_t whole = 0; whole < 4096; ++whole) {
    for (uint32_t thousandths = 0; thousandths < 1000; thousandths += 7) {
      const float x = static_cast<float>(whole + thousandths / 1000.0);
      m.Check(std::string(block, PutThousandthsForm(whole, thousandths, block)),
              reference::SingleForm(x), std::to_string(whole) + "+" + std::to_string(thousandths));
    }
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

TEST(FormsAgainstReferenceTest, HexTextOfEverySixteenBitValueAndSpreadOver32Bits) {
  Mismatches m;
  for (int32_t n = -70000; n <= 70000; ++n)
    m.Check(HexText(n), reference::HexText(n), std::to_string(n));
  for (uint64_t k = 0; k < 200000; ++k) {
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(Mix(k)));
    m.Check(HexText(n), reference::HexText(n), std::to_string(n));
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

TEST(FormsAgainstReferenceTest, PictureFieldOnTheGridAcrossTheFivePlacesAndOffIt) {
  Mismatches m;
  auto check = [&m](double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    m.Check(PictureField(v), reference::PictureField(v), text);
  };
  // The grid's own field, given the steps: the same field, and none where it takes a "%".
  auto checkGrid = [&m, &check](int64_t k) {
    const double v = static_cast<double>(k) / 65536.0;
    check(v);
    char block[kFormRoom];
    char* end = PutGridPictureField(k, block);
    const std::string want = reference::PictureField(v);
    m.Check(end != nullptr ? std::string(block, end) : "%", want[0] == '%' ? "%" : want,
            std::to_string(k) + " steps");
  };
  // Every grid value within 8 of zero, then the grid in steps out past the 5 places.
  for (int64_t k = -(1 << 19); k <= (1 << 19); ++k) checkGrid(k);
  for (int64_t k = 0; k < 7000000000; k += 9973) {
    checkGrid(k);
    checkGrid(-k);
  }
  // The edges of the 5 integer digits written inline, and a last decimal rounding up into them.
  for (int64_t k : {int64_t{99999} * 65536, int64_t{99999} * 65536 + 1, int64_t{-9999} * 65536,
                    int64_t{-10000} * 65536, int64_t{-9999} * 65536 - 65533,
                    int64_t{10000} * 65536 - 1, int64_t{10000} * 65536, int64_t{20000} * 65536 - 1,
                    int64_t{99999} * 65536 + 65532, int64_t{99999} * 65536 + 65533}) {
    checkGrid(k);
    checkGrid(-k);
  }
  // Halves of the last decimal, the edges of the 5 places, values off the grid.
  for (double v : {99999.99995, 99999.9999, 100000.0, -9999.99995, -9999.9999, -10000.0, 0.00005,
                   -0.00005, -0.0, 1e300, -1e-300}) {
    check(v);
  }
  // Any double: the long expansion, the same in both, so a few suffice.
  for (uint64_t k = 0; k < 2000; ++k) check(std::bit_cast<double>(Mix(k)));
  for (uint64_t k = 0; k < 40000; ++k) {
    check(static_cast<double>(static_cast<int64_t>(Mix(k) % 20000000000u) - 10000000000) / 1e5);
  }
  EXPECT_EQ(m.count, 0u) << m.first;
}

// The report channel writes each form in place in its sink's room; where the room is too small
// it composes the form in its own and hands over the bytes, and what it writes is the same
// either way, also for a line composed a piece at a time.
class RoomSink : public ByteSink {
 public:
  explicit RoomSink(size_t room) : buffer_(room, '\0') {
    next_ = buffer_.data();
    end_ = next_ + room;
  }
  void Put(std::string_view bytes) override {
    Take();
    bytes_ += bytes;
  }
  std::string Written() {
    Take();
    return bytes_;
  }

 private:
  void Take() {
    if (next_ == nullptr) return;
    bytes_.append(buffer_.data(), static_cast<size_t>(next_ - buffer_.data()));
    next_ = end_ = nullptr;
  }
  std::string buffer_;
  std::string bytes_;
};

TEST(FormsAgainstReferenceTest, ReportChannelWritesTheReferenceFormsAtEveryRoom) {
  const std::string forms = reference::IntegerForm(-42) + reference::SingleForm(253.183f) +
                            " N:" + reference::PictureField(16515.874) + "/" +
                            reference::IntegerForm(123456) + reference::SingleForm(1e-9f) +
                            " E:" + reference::PictureField(123456.5);
  const std::string line = reference::IntegerForm(599) + "  " + std::string(kPieceRoom + 1, 'x') +
                           " N:" + reference::PictureField(-16384.0) +
                           reference::PictureField(0.5) + reference::HexText(0xFFFF) +
                           std::string(kLabelRoom + 1, 'L') + reference::IntegerForm(7) + "\r\n" +
                           reference::SingleForm(PageOffset(4660));
  for (size_t room = 0; room < 2 * TextChannel::kComposeRoom + 48; ++room) {
    RoomSink sink(room);
    TextChannel report(false);
    report.Attach(&sink);
    report.Int(-42).Real(253.183f).Picture(" N:", 16515.874, "/").Int(123456).Real(1e-9f);
    report.Picture(" E:", 123456.5, "");
    EXPECT_EQ(report.column(), static_cast<int>(forms.size()));
    ComposedLine<9>(report)
        .Int("", 599)
        .Text("  ")
        .Text(std::string(kPieceRoom + 1, 'x'))
        .Picture(" N:", -16384 * 65536)
        .Picture("", 32768)
        .Hex("", 0xFFFF)
        .Int(std::string(kLabelRoom + 1, 'L'), 7)
        .NewLine()
        .Form("", [](char* out) { return PutPageOffsetForm(4660, out); })
        .End();
    EXPECT_EQ(sink.Written(), forms + line + "\r\n") << "room " << room;
    EXPECT_EQ(report.column(), 0);
  }
}

}  // namespace
}  // namespace vek
