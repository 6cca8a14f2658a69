// Replacing a file whole on a real file system: each kind of name, and no temporary name left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/posix_platform.h"
#include "testkit/process.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

class PosixReplaceTest : public ::testing::Test {
 protected:
  // An empty relative name gives the directory itself with a slash at its end, which is what
  // Entries passes when it is called without an argument.
  std::string Path(std::string_view relative) const { return dir_ + "/" + std::string(relative); }
  // The stream is a temporary, so it is flushed and closed when the statement ends and the bytes
  // are on disk before the next call.
  void Make(std::string_view relative, std::string_view bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string and a link is followed, so what stands at the name
  // itself has to be asked of Kind.
  std::string Read(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A set makes the result independent of the order in which the directory yields its entries. It
  // does not descend into subdirectories.
  std::set<std::string> Entries(std::string_view relative = "") const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  FileError Replace(std::string_view relative, std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return files_.ReplaceWhole(Path(relative), std::span(data, bytes.size()));
  }
  // Uses symlink_status, since status would follow a link and report the kind of its target.
  fs::file_type Kind(std::string_view relative) const {
    return fs::symlink_status(Path(relative)).type();
  }

  testing::TemporaryDirectory directory_;
  // Initialised from directory_, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  const std::string dir_ = directory_.path();
  PosixFileSystem files_;
};

TEST_F(PosixReplaceTest, FilesAndLinksToFilesAreReplaced) {
  // Made before the file system looks at the directory, which it then remembers.
  Make("OLD.svg", "an older and longer map");
  fs::create_directory(Path("keep"));
  Make("keep/VICTIM.TXT", "kept");
  fs::create_symlink("keep/VICTIM.TXT", Path("LINK.svg"));
  // The target does not exist. Writing through this link would create keep/NOTHING, which the
  // later look into "keep" would show.
  fs::create_symlink("keep/NOTHING", Path("DANGLING.svg"));

  EXPECT_EQ(Replace("NEW.svg", "new map"), FileError::kNone);
  EXPECT_EQ(Read("NEW.svg"), "new map");

  // The new text is shorter than the old, so bytes left over from the older map would show in the
  // next line.
  EXPECT_EQ(Replace("old.svg", "map"), FileError::kNone);  // matched regardless of case
  EXPECT_EQ(Read("OLD.svg"), "map");

  // A link is replaced itself; the file it names is not written through.
  EXPECT_EQ(Replace("LINK.svg", "through"), FileError::kNone);
  EXPECT_EQ(Replace("DANGLING.svg", "dangling"), FileError::kNone);
  EXPECT_EQ(Kind("LINK.svg"), fs::file_type::regular);
  EXPECT_EQ(Kind("DANGLING.svg"), fs::file_type::regular);
  EXPECT_EQ(Read("LINK.svg"), "through");
  EXPECT_EQ(Read("DANGLING.svg"), "dangling");
  EXPECT_EQ(Read("keep/VICTIM.TXT"), "kept");
  EXPECT_EQ(Entries("keep"), std::set<std::string>{"VICTIM.TXT"});

  // Comparing the whole set catches a leftover temporary name as well as a second file "old.svg"
  // beside "OLD.svg".
  EXPECT_EQ(Entries(),
            (std::set<std::string>{"DANGLING.svg", "LINK.svg", "NEW.svg", "OLD.svg", "keep"}));
}

TEST_F(PosixReplaceTest, OtherKindsAreRefusedAndKept) {
  fs::create_directory(Path("DIR.svg"));
  fs::create_symlink("DIR.svg", Path("TODIR.svg"));
  // Opening a FIFO for writing normally blocks until a reader comes, and there is none here, so
  // such an open would hang the test.
  ASSERT_EQ(mkfifo(Path("FIFO.svg").c_str(), 0644), 0);
  EXPECT_EQ(Replace("DIR.svg", "x"), FileError::kAccessError);
  EXPECT_EQ(Replace("TODIR.svg", "x"), FileError::kAccessError);
  EXPECT_EQ(Replace("FIFO.svg", "x"), FileError::kAccessError);
  EXPECT_EQ(Replace("NO/MAP.svg", "x"), FileError::kPathNotFound);
  EXPECT_EQ(Kind("DIR.svg"), fs::file_type::directory);
  EXPECT_EQ(Kind("TODIR.svg"), fs::file_type::symlink);
  EXPECT_EQ(Kind("FIFO.svg"), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_empty(Path("DIR.svg")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"DIR.svg", "FIFO.svg", "TODIR.svg"}));
}

// Private copies of the null and full devices; the real ones are never named.
TEST_F(PosixReplaceTest, DeviceIsWrittenInPlaceAndNeverRemoved) {
  // Making device nodes normally needs privileges, so the test is skipped where mknod is refused.
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "mknod is not allowed here";
  }
  EXPECT_EQ(Replace("null", "map"), FileError::kNone);
  // Writes to the full device fail for lack of space, which shows that the bytes really go to the
  // device.
  EXPECT_EQ(Replace("full", "map"), FileError::kDiskFull);
  // Renaming a new file over the name would have left a regular file here.
  EXPECT_EQ(Kind("null"), fs::file_type::character);
  EXPECT_EQ(Kind("full"), fs::file_type::character);
  // A link to a device is no device named directly.
  fs::create_symlink("null", Path("TONULL"));
  EXPECT_EQ(Replace("TONULL", "map"), FileError::kAccessError);
  EXPECT_EQ(Entries(), (std::set<std::string>{"TONULL", "full", "null"}));
}

}  // namespace
}  // namespace vek
