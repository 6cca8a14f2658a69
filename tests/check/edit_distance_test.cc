#include "check/edit_distance.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

TEST(EditDistanceTest, CountsEachEditOnceAndASwapOfNeighboursAsOne) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "line", 4},
      {"line", "", 4},
      {"line", "line", 0},
      {"lnie", "line", 1},  // a swap of neighbours
      {"reprot", "report", 1},
      {"lin", "line", 1},    // an insertion
      {"lines", "line", 1},  // a deletion
      {"lane", "line", 1},   // a replacement
      {"reprtt", "report", 2},
      {"colour", "color", 1},
      {"heding", "heading", 1},
      {"abc", "ca", 3},  // no swap across an edit already made
      {"ab", "ba", 1},
      {"river", "report", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace vek
