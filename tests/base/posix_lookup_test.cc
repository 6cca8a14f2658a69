/*
 * Builds a small directory tree on the real file system and checks what kind of entry Lookup
 * reports for names in other case, with backslashes, through links or with nothing behind them. A
 * count of the tree afterwards shows that the lookups left no new entry.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/posix_platform.h"
#include "testkit/process.h"

namespace vek {
namespace {

// A name is looked up as Open resolves it, and nothing is created or opened on the way.
TEST(PosixLookupTest, NamesResolveAsForOpen) {
  testing::TemporaryDirectory directory;
  const std::filesystem::path dir = directory.path();
  std::filesystem::create_directory(dir / "Sub");
  std::ofstream(dir / "Sub" / "Field.scn") << "x";
  std::filesystem::create_symlink(dir / "Sub" / "Field.scn", dir / "link.scn");
  // The target is never made, so the link exists but leads nowhere and counts as no entry.
  std::filesystem::create_symlink(dir / "gone.scn", dir / "dangling.scn");
  const std::string at = directory.path() + "/";
  struct Case {
    std::string name;
    EntryKind kind;
  };
  const Case cases[] = {
      {at + "SUB\\FIELD.SCN", EntryKind::kFile},
      {at + "sub/field.scn", EntryKind::kFile},
      {at + "LINK.SCN", EntryKind::kFile},
      {at + "dangling.scn", EntryKind::kNone},
      {at + "SUB\\", EntryKind::kDirectory},
      {at + "sub", EntryKind::kDirectory},
      {at + "SUB\\OTHER.SCN", EntryKind::kNone},
      {at + "NODIR\\FIELD.SCN", EntryKind::kNone},
      {"", EntryKind::kNone},
      {at + std::string("Sub\0x", 5), EntryKind::kNone},
  };
  PosixFileSystem fs;
  for (const Case& c : cases) EXPECT_EQ(fs.Lookup(c.name), c.kind) << c.name;
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    ++entries;
  }
  // Sub, the file in it and the two links, the dangling one included.
  EXPECT_EQ(entries, 4);
}

}  // namespace
}  // namespace vek
