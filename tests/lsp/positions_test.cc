#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

#include "lsp/document.h"
#include "lsp/uri.h"

namespace vek::lsp {
namespace {

// "é" is two bytes and one UTF-16 unit, "€" three bytes and one unit, "🛩" four bytes and two.
const std::string kText = "ab\r\nx\xc3\xa9y\n\xe2\x82\xac\xf0\x9f\x9b\xa9z\rlast";

TEST(LineIndexTest, PositionsCountUnitsOfTheAgreedEncoding) {
  struct Case {
    size_t offset;
    Position utf16;
    Position utf8;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}},  {2, {0, 2}, {0, 2}},  {4, {1, 0}, {1, 0}},  {7, {1, 2}, {1, 3}},
      {8, {1, 3}, {1, 4}},  {9, {2, 0}, {2, 0}},  {12, {2, 1}, {2, 3}}, {16, {2, 3}, {2, 7}},
      {18, {3, 0}, {3, 0}}, {22, {3, 4}, {3, 4}},
  };
  const LineIndex utf16(kText, PositionEncoding::kUtf16);
  const LineIndex utf8(kText, PositionEncoding::kUtf8);
  for (const Case& c : cases) {
    EXPECT_EQ(utf16.PositionOf(c.offset), c.utf16) << c.offset;
    EXPECT_EQ(utf8.PositionOf(c.offset), c.utf8) << c.offset;
    EXPECT_EQ(utf16.OffsetOf(c.utf16), c.offset) << c.offset;
    EXPECT_EQ(utf8.OffsetOf(c.utf8), c.offset) << c.offset;
  }
  // Past a line's end is its end (before CR LF), past the last line the text's end; inside a
  // character is after it.
  EXPECT_EQ(utf16.OffsetOf({0, 99}), 2u);
  EXPECT_EQ(utf16.OffsetOf({9, 0}), kText.size());
  EXPECT_EQ(utf16.OffsetOf({2, 2}), 16u);
  EXPECT_EQ(utf8.OffsetOf({1, 2}), 7u);
  EXPECT_EQ(utf16.LineEnd(0), 2u);
  EXPECT_EQ(utf16.LineEnd(2), 17u);
}

TEST(DocumentTest, ChangesReplaceTheirRange) {
  struct Case {
    Position start;
    Position end;
    const char* newText;
    std::string expected;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, "go,", "go,ab\r\nx\xc3\xa9y\n"}, {{1, 1}, {1, 2}, "e", "ab\r\nxey\n"},
      {{0, 2}, {1, 0}, "", "abx\xc3\xa9y\n"},           {{1, 3}, {7, 0}, "!", "ab\r\nx\xc3\xa9y!"},
      {{1, 2}, {1, 0}, "|", "ab\r\nx\xc3\xa9|y\n"},  // an end before the start is the start
  };
  for (const Case& c : cases) {
    std::string text = "ab\r\nx\xc3\xa9y\n";
    ApplyChange(text, c.start, c.end, c.newText, PositionEncoding::kUtf16);
    EXPECT_EQ(text, c.expected) << c.newText;
  }
  EXPECT_EQ(WithCarriageReturns("a\nb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
}

TEST(UriTest, OnlyFileUrisNameFiles) {
  EXPECT_EQ(PathOfUri("file:///home/a%20b/JOBS.DAT"), "/home/a b/JOBS.DAT");
  EXPECT_EQ(PathOfUri("FILE://localhost/x%2"), "/x%2");
  EXPECT_EQ(PathOfUri("file:///x?query#part"), "/x");
  EXPECT_EQ(PathOfUri("untitled:Untitled-1"), std::nullopt);
  EXPECT_EQ(PathOfUri("file://server/share/x"), std::nullopt);
  EXPECT_EQ(PathOfUri("file:///x%00y"), std::nullopt);
}

}  // namespace
}  // namespace vek::lsp
