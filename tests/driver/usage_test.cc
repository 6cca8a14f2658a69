/*
 * Checks the help and version texts as strings, without running a job. The help must stay within
 * 40 lines of at most 80 printable ASCII characters, and the version's first line must agree with
 * the start of kBanner.
 */
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.h"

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
    // A last line without its newline must end the test here: npos + 1 wraps to 0, and the loop
    // would start over for ever.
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
  for (const char* text :
       {"--yes", "--strict", "--verbose", "--check", "-h, --help", "-V, --version",
        "Exit status: 0 done", "1 stopped", "2 usage error", "3 done in part", "\"Interrupted\""}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

TEST(UsageTest, VersionIsTheBannersNameAndVersionThenTheLicence) {
  std::string_view version = VersionText();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version.back(), '\n');
  std::string_view first = version.substr(0, version.find('\n'));
  std::string expected(" ");
  expected.append(first).append("  ");
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(kBanner).rfind(expected, 0), 0u) << kBanner;
  EXPECT_EQ(version.substr(first.size() + 1),
            "Copyright (c) 2026 The VEK authors\n"
            "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n");
}

}  // namespace
}  // namespace vek
