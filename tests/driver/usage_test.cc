/*
 * Holds the help text to its shape and its content: it must end in a newline, fit 40 lines of 80
 * printable ASCII characters, and mention each option and exit status listed here.
 */
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

TEST(UsageTest, HelpFitsInFortyLines) {
  std::string_view help = HelpText();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  int lines = 0;
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    // A last line without its newline must stop the test, since npos + 1 wraps to 0 and the loop
    // would start over.
    ASSERT_NE(end, std::string_view::npos);
    std::string_view line = help.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
    ++lines;
    start = end + 1;
  }
  EXPECT_LE(lines, 40);
}

TEST(UsageTest, HelpNamesEveryOptionAndStatus) {
  const std::string help(HelpText());
  for (const char* text : {"--yes", "--strict", "--verbose", "--check", "--depfile FILE",
                           "--deptarget NAME", "-h, --help", "-V, --version", "Exit status: 0 done",
                           "1 stopped", "2 usage error", "3 done in part", "\"Interrupted\""}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vek
