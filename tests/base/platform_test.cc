// What the seam makes of names the same way whichever file system is behind it.
#include "base/platform.h"

#include <gtest/gtest.h>

#include "testkit/memory_platform.h"

namespace vek {
namespace {

TEST(PlatformTest, AbsoluteNameLeadsToTheSameFileFromAnyDirectory) {
  MemoryFileSystem fs;
  fs.workingDirectory = "/home/jobs/a";
  fs.AddFile("Lib/Hangar.LIB", "");
  struct Case {
    const char* name;
    const char* absolute;
  };
  const Case cases[] = {
      {"A.SCN", "/home/jobs/a/A.SCN"},
      {"lib\\HANGAR.LIB", "/home/jobs/a/Lib/Hangar.LIB"},
      {"./x//y/./Z", "/home/jobs/a/x/y/Z"},
      // The working directory has no links in it, so a leading ".." leads to its parent; one
      // after a component of the name may pass a link and stays.
      {"..\\..\\lib\\X.LIB", "/home/lib/X.LIB"},
      {"./../b/B.DAT", "/home/jobs/b/B.DAT"},
      {"../../../../X", "/X"},
      {"sub/../X", "/home/jobs/a/sub/../X"},
      {"/abs/./Y", "/abs/Y"},
  };
  for (const Case& c : cases) EXPECT_EQ(fs.AbsoluteName(c.name), c.absolute) << c.name;
  // Where the working directory is not known, a relative name stays relative.
  fs.workingDirectory.clear();
  EXPECT_EQ(fs.AbsoluteName("lib\\hangar.lib"), "Lib/Hangar.LIB");
}

}  // namespace
}  // namespace vek
