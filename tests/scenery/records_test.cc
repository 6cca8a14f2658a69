/*
 * Checks which bodies may be stored: an empty one, or a single record that starts with 0x3E and
 * whose low-byte-first length word equals the body's size and is at least 3.
 */
#include "scenery/records.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace {

TEST(StorableBodyTest, EmptyOrOneRecordThatDescribesItself) {
  struct Case {
    std::vector<uint8_t> body;
    bool storable;
  };
  const Case cases[] = {
      {{}, true},
      {{0x3E, 3, 0}, true},
      {{0x3E, 5, 0, 1, 2}, true},
      {{0x3E}, false},
      {{0x3E, 3}, false},
      {{0x3E, 2, 0}, false},
      {{0x3E, 4, 0}, false},
      {{0x3E, 3, 0, 9}, false},
      {{0x3E, 3, 1}, false},
      {{0x79, 3, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStorableBody(c.body), c.storable) << ::testing::PrintToString(c.body);
  }
}

}  // namespace
}  // namespace vek
