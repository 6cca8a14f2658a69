// The room a map's text takes: the width bound, the boxes and the shortened title.
#include "tools/map_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::maps {
namespace {

// Each character at most as wide as the widest of the fonts draws it: "i" half an em, digits
// three quarters, "A" nine tenths, "W" and any character beyond ASCII 1.15 em.
TEST(MapTextTest, WidthIsBoundByTheCharactersClasses) {
  const std::pair<std::string, double> cases[] = {
      {"", 0},     {"i", 5},         {"16400.0", 50},           {"A", 9},
      {"W", 11.5}, {"\u2192", 11.5}, {"\xC3\xA9t\xC3\xA9", 28},
  };
  for (const auto& [text, width] : cases) EXPECT_DOUBLE_EQ(TextWidth(text, 10), width) << text;
}

TEST(MapTextTest, BoxesFollowTheAnchorAndTheEmBox) {
  const Box start = TextBox(100, 50, "ii", 10);
  EXPECT_DOUBLE_EQ(start.left, 100);
  EXPECT_DOUBLE_EQ(start.right, 110);
  EXPECT_DOUBLE_EQ(start.top, 50 - 9.5);
  EXPECT_DOUBLE_EQ(start.bottom, 52.5);
  EXPECT_DOUBLE_EQ(TextBox(100, 50, "ii", 10, Anchor::kMiddle).left, 95);
  EXPECT_DOUBLE_EQ(TextBox(100, 50, "ii", 10, Anchor::kEnd).right, 100);
  // Boxes that only touch do not overlap.
  EXPECT_FALSE(start.Overlaps(TextBox(110, 50, "i", 10)));
  EXPECT_TRUE(start.Overlaps(TextBox(109, 60, "i", 10)));
}

TEST(MapTextTest, TextsTooLongAreShortenedInTheMiddleBetweenWholeCharacters) {
  EXPECT_EQ(FitText("FIELD.SCN", 10, 200), "FIELD.SCN");
  // 11.5 for the ellipsis and each "\u00e9", 5 for each "i": the whole takes 44.5; with one
  // character dropped it still does, with two 39.5. The start keeps the extra character.
  EXPECT_EQ(FitText("\u00e9i\u00e9i\u00e9", 10, 44.5), "\u00e9i\u00e9i\u00e9");
  EXPECT_EQ(FitText("\u00e9i\u00e9i\u00e9", 10, 40), "\u00e9i\u2026\u00e9");
  const std::string path = "/home/designer/sceneries/airfields/north/FIELD.SCN";
  const std::string fitted = FitText(path, 10, 150);
  EXPECT_LE(TextWidth(fitted, 10), 150);
  EXPECT_EQ(fitted.substr(0, 5), "/home");
  EXPECT_EQ(fitted.substr(fitted.size() - 4), ".SCN");
  EXPECT_NE(fitted.find("\u2026"), std::string::npos);
  EXPECT_EQ(FitText(path, 10, 5), "\u2026");
}

}  // namespace
}  // namespace vek::maps
