#include "base/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testkit/process.h"

namespace vek {
namespace {

class PosixPlatformTest : public ::testing::Test {
 protected:
  std::string Path(std::string_view relative) const { return dir_ + "/" + std::string(relative); }
  // Writes past fs_, which learns nothing of the new entry; ResolutionsFollowTheRunsOwnChanges
  // depends on that. The stream is a temporary, so the bytes are flushed and the file is closed
  // when the statement ends.
  void Make(std::string_view relative, std::string_view bytes = "") const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  void MakeDirectory(std::string_view relative) const {
    ASSERT_TRUE(std::filesystem::create_directory(Path(relative)));
  }
  std::string Read(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the top level only, in the unspecified order of directory_iterator, so the tests compare
  // its size or a list of one name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  // A file that does open is given up unclosed on return; only the error code outlives the call.
  FileError OpenError(std::string_view name, OpenMode mode) {
    std::unique_ptr<File> file;
    return fs_.Open(name, mode, &file);
  }

  testing::TemporaryDirectory directory_;
  // Must stay below directory_: members are initialised in the order of declaration, and this one
  // reads its path from there.
  const std::string dir_ = directory_.path();
  PosixFileSystem fs_;
};

TEST_F(PosixPlatformTest, ResolvePathMatchesComponentsRegardlessOfCase) {
  MakeDirectory("Sub");
  Make("Sub/file.txt");
  Make("both.txt");
  Make("BOTH.TXT");
  Make("Exact.txt");
  struct Case {
    const char* name;
    const char* resolved;
  };
  const Case cases[] = {
      {"sub\\FILE.TXT", "Sub/file.txt"},
      {"SUB/file.txt", "Sub/file.txt"},
      {"Sub\\file.txt", "Sub/file.txt"},
      {"exact.TXT", "Exact.txt"},
      // An exact match comes first; two entries that match regardless of case leave the name.
      {"BOTH.TXT", "BOTH.TXT"},
      {"both.txt", "both.txt"},
      {"Both.Txt", "Both.Txt"},
      // Nothing to match: the name as given.
      {"NEW\\Name.txt", "NEW/Name.txt"},
      {"sub\\New.txt", "Sub/New.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(dir_ + "\\" + c.name), Path(c.resolved)) << c.name;
    EXPECT_EQ(fs_.ResolvedName(dir_ + "\\" + c.name), Path(c.resolved)) << c.name;
  }
}

// A relative name leads from the working directory the process has, a physical path.
TEST_F(PosixPlatformTest, AbsoluteNamesStartFromTheWorkingDirectory) {
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(fs_.WorkingDirectory(), here);
  EXPECT_EQ(fs_.AbsoluteName("no-such.txt"), here + "/no-such.txt");
  MakeDirectory("Sub");
  EXPECT_EQ(fs_.AbsoluteName(dir_ + "/sub/./NEW.TXT"), Path("Sub/NEW.TXT"));
}

TEST_F(PosixPlatformTest, OpenFindsReplacesAndCreatesByTheResolvedName) {
  MakeDirectory("Out");
  Make("Out/old.scn", "old contents");
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(dir_ + "\\OUT\\OLD.SCN", OpenMode::kReplace, &file), FileError::kNone);
    const std::string text = "new";
    ASSERT_EQ(file->WriteAt(0, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
              FileError::kNone);
    ASSERT_EQ(file->Close(), FileError::kNone);
  }
  // The old contents had 12 bytes and the new ones have 3, so equality also shows that no old tail
  // is left behind.
  EXPECT_EQ(Read("Out/old.scn"), "new");
  EXPECT_FALSE(std::filesystem::exists(Path("Out/OLD.SCN")));
  {
    std::unique_ptr<File> file;
    // Nothing is written, so kUpdate alone must create the file; the read below finds it under
    // another spelling with length 0.
    ASSERT_EQ(fs_.Open(dir_ + "\\out\\Created.Scn", OpenMode::kUpdate, &file), FileError::kNone);
  }
  EXPECT_TRUE(std::filesystem::exists(Path("Out/Created.Scn")));
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(dir_ + "\\OUT\\CREATED.SCN", OpenMode::kRead, &file), FileError::kNone);
    uint64_t length = 1;
    EXPECT_EQ(file->Length(&length), FileError::kNone);
    EXPECT_EQ(length, 0u);
  }
  EXPECT_EQ(fs_.Remove(dir_ + "/OUT/old.SCN"), FileError::kNone);
  EXPECT_FALSE(std::filesystem::exists(Path("Out/old.scn")));
}

TEST_F(PosixPlatformTest, ReadAtStopsAtTheEnd) {
  Make("data.bin", "0123456789");
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.Open(Path("DATA.BIN"), OpenMode::kRead, &file), FileError::kNone);
  uint8_t buffer[8] = {};
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(6, buffer, &got), FileError::kNone);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "6789");
  // Position 20 lies past the end of the 10 bytes: still no error, and got must go from 4 to 0.
  ASSERT_EQ(file->ReadAt(20, buffer, &got), FileError::kNone);
  EXPECT_EQ(got, 0u);
  const uint8_t byte = 'x';
  EXPECT_NE(file->WriteAt(0, {&byte, 1}), FileError::kNone);  // opened for reading only
}

TEST_F(PosixPlatformTest, OpenFailuresMapToTheirMessages) {
  MakeDirectory("dir");
  Make("plain.txt", "x");
  struct Case {
    std::string name;
    OpenMode mode;
    FileError error;
  };
  // A missing parent and a parent that is a plain file both give kPathNotFound, while
  // kFileNotFound needs an existing parent. The name of 300 letters exceeds the 255 bytes that
  // common Linux file systems allow for one component.
  const Case cases[] = {
      {Path("missing.dat"), OpenMode::kRead, FileError::kFileNotFound},
      {Path("nodir\\x.dat"), OpenMode::kRead, FileError::kPathNotFound},
      {Path("nodir\\x.rpt"), OpenMode::kReplace, FileError::kPathNotFound},
      {Path("nodir\\vek.xxx"), OpenMode::kUpdate, FileError::kPathNotFound},
      {Path("plain.txt\\x.dat"), OpenMode::kRead, FileError::kPathNotFound},
      {"", OpenMode::kRead, FileError::kBadFileName},
      {"", OpenMode::kReplace, FileError::kBadFileName},
      {Path(std::string(300, 'n')), OpenMode::kReplace, FileError::kBadFileName},
      {Path("dir"), OpenMode::kRead, FileError::kAccessError},
      {Path("DIR"), OpenMode::kReplace, FileError::kAccessError},
      {Path("dir"), OpenMode::kUpdate, FileError::kAccessError},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenError(c.name, c.mode), c.error) << c.name;
  EXPECT_FALSE(std::filesystem::exists(Path("nodir")));
}

TEST_F(PosixPlatformTest, UnreadableFileIsAnAccessError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Make("locked.dat", "x");
  ASSERT_EQ(chmod(Path("locked.dat").c_str(), 0), 0);
  EXPECT_EQ(OpenError(Path("locked.dat"), OpenMode::kRead), FileError::kAccessError);
}

TEST_F(PosixPlatformTest, RemoveFailures) {
  MakeDirectory("dir");
  EXPECT_EQ(fs_.Remove(Path("missing.xxx")), FileError::kFileNotFound);
  EXPECT_EQ(fs_.Remove(Path("nodir/vek.xxx")), FileError::kPathNotFound);
  EXPECT_EQ(fs_.Remove(Path("dir")), FileError::kAccessError);
  EXPECT_EQ(fs_.Remove(""), FileError::kBadFileName);
  // A refused Remove must leave the directory there; it is empty, so an rmdir in its place could
  // have succeeded.
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
}

// A full device of the test's own, written in place and never removed, whatever the mode.
TEST_F(PosixPlatformTest, WriteToAFullDeviceIsDiskFull) {
  if (mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device can be made here (mknod not allowed)";
  }
  const std::string text(100, 'x');
  // For kWhole the device must be recognised as one: a temporary file beside it would take the 100
  // bytes without an error, and WriteAt would not report kDiskFull.
  for (OpenMode mode : {OpenMode::kReplace, OpenMode::kWhole}) {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path("full"), mode, &file), FileError::kNone);
    EXPECT_EQ(file->WriteAt(0, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
              FileError::kDiskFull);
    file->Discard();
    // Remove reports success yet leaves the node, which the second round of the loop opens again.
    EXPECT_EQ(fs_.Remove(Path("full")), FileError::kNone);
    EXPECT_TRUE(std::filesystem::is_character_file(Path("full")));
  }
  EXPECT_EQ(std::vector<std::string>(1, "full"), Entries());
}

// The name keeps what it held until the whole new file is closed; a discarded one leaves
// nothing. A replaced file keeps its permissions.
TEST_F(PosixPlatformTest, WholeFileTakesTheNameOnlyWhenClosed) {
  Make("B.SCN", "old");
  ASSERT_EQ(chmod(Path("B.SCN").c_str(), 0640), 0);
  const std::string text = "new bytes";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path("b.scn"), OpenMode::kWhole, &file), FileError::kNone);
    ASSERT_EQ(file->WriteAt(0, bytes), FileError::kNone);
    EXPECT_EQ(Read("B.SCN"), "old");
    EXPECT_EQ(Entries().size(), 2u);
    file->Discard();
  }
  EXPECT_EQ(Read("B.SCN"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"B.SCN"});
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path("b.scn"), OpenMode::kWhole, &file), FileError::kNone);
    ASSERT_EQ(file->WriteAt(0, bytes), FileError::kNone);
    EXPECT_EQ(file->Close(), FileError::kNone);
  }
  EXPECT_EQ(Read("B.SCN"), "new bytes");
  EXPECT_EQ(Entries(), std::vector<std::string>{"B.SCN"});
  struct stat st {};
  ASSERT_EQ(stat(Path("B.SCN").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. Under the common umask 022 a file newly
  // created with 0666 would show 0644, so 0640 has to be carried over from the old file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A file that is given up unclosed leaves nothing either.
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path("NEW.SCN"), OpenMode::kWhole, &file), FileError::kNone);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"B.SCN"});
}

// A whole file takes the permission bits of the regular file it replaces, without set-id and
// sticky bits, or, where the name held nothing, the access handed to it; else the umask's.
TEST_F(PosixPlatformTest, WholeFileAccess) {
  const mode_t mask = umask(0);
  umask(mask);
  Make("old.scn", "old");
  ASSERT_EQ(chmod(Path("old.scn").c_str(), 04750), 0);
  const FileAccess handed{0604, static_cast<uint32_t>(geteuid()), static_cast<uint32_t>(getegid())};
  struct Case {
    const char* name;
    bool inherit;
    mode_t mode;
  };
  for (const Case& c : {Case{"old.scn", true, 0750}, Case{"new.scn", true, 0604},
                        Case{"fresh.scn", false, 0666 & ~mask}}) {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path(c.name), OpenMode::kWhole, &file), FileError::kNone);
    if (c.inherit) file->InheritAccess(handed);
    ASSERT_EQ(file->Close(), FileError::kNone);
    struct stat st {};
    ASSERT_EQ(stat(Path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
}

// The earlier created file is removed without being emptied, so a second name keeps its bytes,
// and its access is handed on; where the name holds nothing, its directory must take a file.
TEST_F(PosixPlatformTest, ClearRemovesWithoutEmptying) {
  MakeDirectory("dir");
  Make("old.scn", "old");
  ASSERT_EQ(chmod(Path("old.scn").c_str(), 0640), 0);
  ASSERT_EQ(link(Path("old.scn").c_str(), Path("keep.scn").c_str()), 0);
  ASSERT_EQ(symlink("keep.scn", Path("link.scn").c_str()), 0);
  std::optional<FileAccess> removed;
  ASSERT_EQ(fs_.Clear(Path("OLD.SCN"), &removed), FileError::kNone);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->mode, 0640u);
  EXPECT_EQ(removed->user, geteuid());
  EXPECT_EQ(removed->group, getegid());
  // A link is removed itself and hands nothing on.
  ASSERT_EQ(fs_.Clear(Path("link.scn"), &removed), FileError::kNone);
  EXPECT_FALSE(removed.has_value());
  EXPECT_EQ(Read("keep.scn"), "old");
  struct Case {
    std::string name;
    FileError error;
  };
  const Case cases[] = {
      {Path("new.scn"), FileError::kNone},
      {Path("nodir\\x.scn"), FileError::kPathNotFound},
      {Path("keep.scn\\x.scn"), FileError::kPathNotFound},
      {Path("DIR"), FileError::kAccessError},
      {Path(std::string(300, 'n')), FileError::kBadFileName},
      {"", FileError::kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(fs_.Clear(c.name, &removed), c.error) << c.name;
  std::vector<std::string> left = Entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, std::vector<std::string>({"dir", "keep.scn"}));
  if (geteuid() == 0) return;  // root writes every file
  ASSERT_EQ(chmod(Path("keep.scn").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("dir").c_str(), 0555), 0);
  EXPECT_EQ(fs_.Clear(Path("keep.scn"), &removed), FileError::kAccessError);
  EXPECT_EQ(fs_.Clear(Path("dir/new.scn"), &removed), FileError::kAccessError);
  EXPECT_EQ(Read("keep.scn"), "old");
  ASSERT_EQ(chmod(Path("dir").c_str(), 0755), 0);
}

// A file is known by what it is, whichever name reached it, and a name of a file with other
// names is never emptied: the report's name gets a new file of its own.
TEST_F(PosixPlatformTest, SecondNamesKeepTheirBytes) {
  Make("jobs.dat", "commands");
  ASSERT_EQ(link(Path("jobs.dat").c_str(), Path("jobs.rpt").c_str()), 0);
  ASSERT_EQ(link(Path("jobs.dat").c_str(), Path("vek.xxx").c_str()), 0);
  std::unique_ptr<File> read, lock, report;
  ASSERT_EQ(fs_.Open(Path("jobs.dat"), OpenMode::kRead, &read), FileError::kNone);
  ASSERT_EQ(fs_.Open(Path("vek.xxx"), OpenMode::kUpdate, &lock), FileError::kNone);
  ASSERT_TRUE(read->Identity().has_value() && lock->Identity().has_value());
  EXPECT_TRUE(read->Identity()->SameFileAs(*lock->Identity()));
  EXPECT_EQ(lock->Identity()->links, 3u);
  ASSERT_EQ(fs_.Open(Path("jobs.rpt"), OpenMode::kReplace, &report), FileError::kNone);
  const uint8_t byte = 'r';
  ASSERT_EQ(report->WriteAt(0, {&byte, 1}), FileError::kNone);
  ASSERT_EQ(report->Close(), FileError::kNone);
  ASSERT_TRUE(report->Identity().has_value());
  EXPECT_FALSE(report->Identity()->SameFileAs(*read->Identity()));
  EXPECT_EQ(report->Identity()->links, 1u);
  EXPECT_EQ(Read("jobs.rpt"), "r");
  EXPECT_EQ(Read("jobs.dat"), "commands");
  EXPECT_EQ(Read("vek.xxx"), "commands");
}

// A run that took the lock of a file another run had just removed opens the name again, so that
// the lock guards the file under the name and the run can remove that name at its end.
TEST_F(PosixPlatformTest, LockFollowsTheName) {
  std::unique_ptr<File> first, second;
  ASSERT_EQ(fs_.Open(Path("vek.xxx"), OpenMode::kUpdate, &first), FileError::kNone);
  // Both opens come before the Remove, so second refers to the file that is about to lose its
  // name.
  ASSERT_EQ(fs_.Open(Path("vek.xxx"), OpenMode::kUpdate, &second), FileError::kNone);
  ASSERT_TRUE(first->TryLockExclusive());
  ASSERT_EQ(fs_.Remove(Path("vek.xxx")), FileError::kNone);
  ASSERT_EQ(first->Close(), FileError::kNone);
  // The file that second opened has no name any more. To pass, second must end up holding a new
  // vek.xxx, as the z read back through the name shows.
  ASSERT_TRUE(second->TryLockExclusive());
  const uint8_t byte = 'z';
  ASSERT_EQ(second->WriteAt(0, {&byte, 1}), FileError::kNone);
  EXPECT_EQ(Read("vek.xxx"), "z");
  std::unique_ptr<File> third;
  ASSERT_EQ(fs_.Open(Path("vek.xxx"), OpenMode::kUpdate, &third), FileError::kNone);
  // third opens the file now under the name; had second locked the nameless one, this lock would
  // be granted.
  EXPECT_FALSE(third->TryLockExclusive());
  EXPECT_EQ(fs_.Remove(Path("vek.xxx")), FileError::kNone);
}

TEST_F(PosixPlatformTest, LockIsExclusiveBetweenTwoOpens) {
  std::unique_ptr<File> first, second;
  ASSERT_EQ(fs_.Open(Path("vek.xxx"), OpenMode::kUpdate, &first), FileError::kNone);
  ASSERT_EQ(fs_.Open(Path("VEK.XXX"), OpenMode::kUpdate, &second), FileError::kNone);
  EXPECT_TRUE(first->TryLockExclusive());
  // Both files are open in one process, so the lock must belong to the open file: a classic fcntl
  // record lock belongs to the process and would be granted twice.
  EXPECT_FALSE(second->TryLockExclusive());
  ASSERT_EQ(first->Close(), FileError::kNone);
  EXPECT_TRUE(second->TryLockExclusive());
}

TEST_F(PosixPlatformTest, SameFile) {
  MakeDirectory("Sub");
  Make("Sub/file.txt", "a");
  Make("other.txt", "b");
  // A hard link gives one file two unrelated names, so comparing resolved names is not enough; the
  // identity of the file itself has to decide.
  ASSERT_EQ(link(Path("Sub/file.txt").c_str(), Path("hard.txt").c_str()), 0);
  EXPECT_TRUE(fs_.SameFile(dir_ + "\\sub\\FILE.TXT", Path("Sub/file.txt")));
  EXPECT_TRUE(fs_.SameFile(Path("hard.txt"), Path("Sub/file.txt")));
  EXPECT_TRUE(fs_.SameFile(Path("sub/../Sub/file.txt"), Path("Sub/file.txt")));
  EXPECT_FALSE(fs_.SameFile(Path("other.txt"), Path("Sub/file.txt")));
  // Names that exist nowhere are the same when they are equal regardless of case.
  EXPECT_TRUE(fs_.SameFile(dir_ + "\\NEW\\OUT.SCN", Path("new/out.scn")));
  EXPECT_FALSE(fs_.SameFile(Path("new/out.scn"), Path("new/out2.scn")));
  EXPECT_FALSE(fs_.SameFile(Path("other.txt"), Path("new/other.txt")));
}

// A resolution is remembered, so a file made behind the run's back is not seen until the run
// forgets what it knew; whatever the run itself creates, removes or renames into place is.
TEST_F(PosixPlatformTest, ResolutionsFollowTheRunsOwnChanges) {
  Make("Old.txt", "x");
  EXPECT_EQ(fs_.ResolvedName(Path("late.txt")), Path("late.txt"));
  Make("LATE.TXT");
  EXPECT_EQ(fs_.ResolvedName(Path("late.txt")), Path("late.txt"));
  // After a wait for the user anything may have changed.
  fs_.ForgetNames();
  EXPECT_EQ(fs_.ResolvedName(Path("late.txt")), Path("LATE.TXT"));

  EXPECT_EQ(fs_.ResolvedName(Path("old.txt")), Path("Old.txt"));
  ASSERT_EQ(fs_.Remove(Path("OLD.TXT")), FileError::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("old.txt")), Path("old.txt"));
  EXPECT_EQ(fs_.Lookup(Path("old.txt")), EntryKind::kNone);

  const std::string text = "bytes";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  struct Create {
    const char* made;
    OpenMode mode;
  };
  for (const Create& c :
       {Create{"REPORT.RPT", OpenMode::kReplace}, Create{"VEK.XXX", OpenMode::kUpdate},
        Create{"OUT.SCN", OpenMode::kWhole}}) {
    std::string asked = c.made;
    for (char& ch : asked) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(fs_.ResolvedName(Path(asked)), Path(asked));
    EXPECT_EQ(fs_.Lookup(Path(asked)), EntryKind::kNone);
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path(c.made), c.mode, &file), FileError::kNone);
    ASSERT_EQ(file->WriteAt(0, bytes), FileError::kNone);
    ASSERT_EQ(file->Close(), FileError::kNone);
    EXPECT_EQ(fs_.ResolvedName(Path(asked)), Path(c.made)) << c.made;
    EXPECT_EQ(fs_.Lookup(Path(asked)), EntryKind::kFile) << c.made;
    EXPECT_TRUE(fs_.SameFile(Path(asked), Path(c.made))) << c.made;
  }
  EXPECT_EQ(fs_.ResolvedName(Path("export.dat")), Path("export.dat"));
  ASSERT_EQ(fs_.ReplaceWhole(Path("Export.DAT"), bytes), FileError::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("export.dat")), Path("Export.DAT"));
  EXPECT_EQ(Read("Export.DAT"), "bytes");
}

// What a name stands for is looked at anew after any change, since a link may lead to the file
// that changed under another name.
TEST_F(PosixPlatformTest, LinksSeeTheFileTheRunCreatesOrRemoves) {
  ASSERT_EQ(symlink("target.scn", Path("link.scn").c_str()), 0);
  EXPECT_EQ(fs_.Lookup(Path("LINK.SCN")), EntryKind::kNone);
  // Neither name leads to a file yet, so the names themselves are compared, and those of link and
  // target differ.
  EXPECT_FALSE(fs_.SameFile(Path("link.scn"), Path("target.scn")));
  {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path("target.scn"), OpenMode::kReplace, &file), FileError::kNone);
  }
  // The run changed target.scn, not link.scn, yet the kNone found earlier for the link must not be
  // reused.
  EXPECT_EQ(fs_.Lookup(Path("LINK.SCN")), EntryKind::kFile);
  EXPECT_TRUE(fs_.SameFile(Path("link.scn"), Path("target.scn")));
  ASSERT_EQ(fs_.Remove(Path("TARGET.SCN")), FileError::kNone);
  EXPECT_EQ(fs_.Lookup(Path("link.scn")), EntryKind::kNone);
  EXPECT_FALSE(fs_.SameFile(Path("link.scn"), Path("target.scn")));
}

}  // namespace
}  // namespace vek
