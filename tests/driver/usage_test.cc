#include "driver/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.h"

namespace vek {
namespace {

TEST(UsageTest, HelpFitsOnOneScreen) {
  std::string_view help = HelpText();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  int lines = 0;
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    ASSERT_NE(end, std::string_view::npos);
    std::string_view line = help.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
    ++lines;
    start = end + 1;
  }
  EXPECT_LE(lines, 24);
}

TEST(UsageTest, VersionIsTheBannersNameAndVersionThenTheLicence) {
  std::string_view version = VersionText();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version.back(), '\n');
  std::string_view first = version.substr(0, version.find('\n'));
  std::string expected(" ");
  expected.append(first).append("  ");
  EXPECT_EQ(std::string(kBanner).rfind(expected, 0), 0u) << kBanner;
  EXPECT_EQ(version.substr(first.size() + 1),
            "Copyright (c) 2026 The VEK authors\n"
            "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n");
}

TEST(UsageTest, OnlyTheWholeCommandLineAsOneOptionAsksForInformation) {
  struct Case {
    std::vector<const char*> argv;
    std::optional<std::string_view> text;
  };
  const Case cases[] = {
      {{"vek", "--help"}, HelpText()},
      {{"vek", "--version"}, VersionText()},
      {{"vek"}, std::nullopt},
      {{"vek", "JOBS"}, std::nullopt},
      {{"vek", "--help", "JOBS"}, std::nullopt},
      {{"vek", "JOBS", "--help"}, std::nullopt},
      {{"vek", "--version", "--help"}, std::nullopt},
      {{"vek", "--HELP"}, std::nullopt},
      {{"vek", "-h"}, std::nullopt},
      {{"vek", " --help"}, std::nullopt},
      {{"vek", "--help.dat"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.argv;
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    EXPECT_EQ(InformationRequest(argc, argv.data()), c.text)
        << (argc > 1 ? argv[1] : "(no argument)") << " with " << argc << " words";
  }
}

}  // namespace
}  // namespace vek
