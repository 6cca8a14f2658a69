// What the fuzzers found, each as a readable run; the inputs themselves stay in the corpora.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using ::testing::HasSubstr;
using testing::RunResult;
using Bytes = std::vector<uint8_t>;

// An "input" after the report names no open file: the source stays the file the report opened,
// so neither an export nor a save may replace it.
TEST(FuzzFindingsTest, InputAfterTheReportCannotUnprotectTheSource) {
  struct Case {
    std::vector<std::string_view> items;
    const char* message;
  };
  const Case cases[] = {
      {{"export", "A.SCN", "2", "1"},
       "Export file cannot be the input, report or temporary file, please correct."},
      {{"output", "a.scn", "save"}, "Output file cannot be the same as input, please correct."},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    const Bytes source = SceneryBuilder().Polygon(3).Road().Build();
    fs.AddFile("X.SCN", source);
    std::vector<std::string> items = {"report", "input", "X.SCN"};
    items.insert(items.end(), c.items.begin(), c.items.end());
    const RunResult result = testing::RunJob(fs, source, items);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_THAT(result.console, HasSubstr(std::string("\a") + c.message + "\r\n")) << c.message;
    EXPECT_EQ(fs.FileBytes("A.SCN"), source) << c.message;
  }
}

}  // namespace
}  // namespace vek
