// What the file system remembers of names for a run: a directory scanned once, what each name
// stands for, the bytes of small files read. Changes made behind its back are not seen until it
// forgets (after a typed answer, or for a new run); whatever the run itself creates, removes or
// renames into place is seen at once, also through a link or another spelling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/posix_platform.h"
#include "testkit/process.h"

namespace vek {
namespace {

class PosixNamesTest : public ::testing::Test {
 protected:
  std::string Path(std::string_view relative) const { return dir_ + "/" + std::string(relative); }
  void Make(std::string_view relative, std::string_view bytes = "x") const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  // The bytes a read through the file system gives.
  std::string Read(std::string_view relative) {
    std::unique_ptr<File> file;
    if (fs_.Open(Path(relative), OpenMode::kRead, &file) != FileError::kNone) return "(none)";
    uint64_t length = 0;
    EXPECT_EQ(file->Length(&length), FileError::kNone);
    std::string bytes(length, '\0');
    size_t got = 0;
    EXPECT_EQ(file->ReadAt(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, &got),
              FileError::kNone);
    return bytes.substr(0, got);
  }
  FileError Write(std::string_view relative, std::string_view bytes) {
    return fs_.ReplaceWhole(Path(relative),
                            {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }

  testing::TemporaryDirectory directory_;
  const std::string dir_ = directory_.path();
  PosixFileSystem fs_;
};

// A directory is scanned once for a name that does not exist as written: a name made there
// behind the file system's back stays unseen, one the run makes is found in any spelling.
TEST_F(PosixNamesTest, ADirectoryScannedOnceKeepsTheRunsOwnEntries) {
  Make("Old.txt");
  EXPECT_EQ(fs_.ResolvedName(Path("new.txt")), Path("new.txt"));
  Make("LATE.TXT");
  EXPECT_EQ(fs_.ResolvedName(Path("late.txt")), Path("late.txt"));
  EXPECT_EQ(fs_.Lookup(Path("late.txt")), EntryKind::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("OLD.TXT")), Path("Old.txt"));
  // Made by the run: created in place, replaced whole, removed.
  std::unique_ptr<File> report;
  ASSERT_EQ(fs_.Open(Path("Report.RPT"), OpenMode::kReplace, &report), FileError::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("REPORT.rpt")), Path("Report.RPT"));
  EXPECT_EQ(fs_.Lookup(Path("report.rpt")), EntryKind::kFile);
  ASSERT_EQ(Write("Made.BIN", "made"), FileError::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("made.bin")), Path("Made.BIN"));
  EXPECT_EQ(Read("MADE.bin"), "made");
  ASSERT_EQ(fs_.Remove(Path("old.txt")), FileError::kNone);
  EXPECT_EQ(fs_.Lookup(Path("OLD.TXT")), EntryKind::kNone);
  EXPECT_EQ(fs_.ResolvedName(Path("old.txt")), Path("old.txt"));
  // After a wait for the user's answer the directory is looked at again.
  fs_.ForgetNames();
  EXPECT_EQ(fs_.ResolvedName(Path("late.txt")), Path("LATE.TXT"));
  EXPECT_EQ(fs_.Lookup(Path("late.txt")), EntryKind::kFile);
}

// In a directory of thousands of entries a short name that does not exist as written is looked
// for in each of its spellings instead of a scan: it resolves as a scan would resolve it.
TEST_F(PosixNamesTest, AShortNameInALargeDirectoryResolvesAsAScanWould) {
  for (int i = 0; i < 2500; ++i) Make("command" + std::to_string(i) + ".dat");
  struct stat st {};
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  if (st.st_size < 32 * 1024) GTEST_SKIP() << "this file system tells no directory size";
  Make("Job.RPT");
  Make("Twin.b");
  Make("TWIN.b");
  Make("LongerName.txt");
  struct Case {
    const char* asked;
    const char* resolved;
  };
  const Case cases[] = {
      {"JOB.rpt", "Job.RPT"},            // one entry in another case
      {"twin.B", "twin.B"},              // two: the name as written
      {"new.rpt", "new.rpt"},            // none
      {"LONGERNAME.TXT", "LongerName.txt"},  // too many spellings: scanned
      {"12.3", "12.3"},                  // no letters at all
  };
  for (const Case& c : cases) {
    PosixFileSystem fresh;
    EXPECT_EQ(fresh.ResolvedName(Path(c.asked)), Path(c.resolved)) << c.asked;
    EXPECT_EQ(fs_.ResolvedName(Path(c.asked)), Path(c.resolved)) << c.asked;
  }
}

// What a name stands for is looked at once: removed or replaced behind the file system's back it
// still stands for what it did, until the run itself changes it or a typed answer comes.
TEST_F(PosixNamesTest, WhatANameStandsForHoldsUntilTheRunChangesIt) {
  Make("a.scn");
  Make("b.scn");
  EXPECT_EQ(fs_.Lookup(Path("a.scn")), EntryKind::kFile);
  EXPECT_FALSE(fs_.SameFile(Path("a.scn"), Path("b.scn")));
  std::filesystem::remove(Path("a.scn"));
  ASSERT_EQ(link(Path("b.scn").c_str(), Path("a.scn").c_str()), 0);
  EXPECT_EQ(fs_.Lookup(Path("a.scn")), EntryKind::kFile);
  EXPECT_FALSE(fs_.SameFile(Path("a.scn"), Path("b.scn")));
  fs_.ForgetNames();
  EXPECT_TRUE(fs_.SameFile(Path("a.scn"), Path("b.scn")));
  // The run's own rename over a name, and removal of it, are seen at once.
  ASSERT_EQ(Write("a.scn", "new"), FileError::kNone);
  EXPECT_FALSE(fs_.SameFile(Path("a.scn"), Path("b.scn")));
  ASSERT_EQ(fs_.Remove(Path("b.scn")), FileError::kNone);
  EXPECT_EQ(fs_.Lookup(Path("b.scn")), EntryKind::kNone);
}

// A small file read whole is read once: what it held then is what it holds for the run, until the
// run writes a name (this one, or one a link leads to) or a typed answer comes.
TEST_F(PosixNamesTest, SmallFilesAreReadOnceUntilTheRunWritesOrAnAnswerComes) {
  Make("lib.obj", "first");
  ASSERT_EQ(symlink("target.bin", Path("link.bin").c_str()), 0);
  Make("target.bin", "target");
  EXPECT_EQ(Read("lib.obj"), "first");
  EXPECT_EQ(Read("link.bin"), "target");
  Make("lib.obj", "changed behind its back");
  Make("target.bin", "changed too");
  EXPECT_EQ(Read("lib.obj"), "first");
  EXPECT_EQ(Read("LIB.OBJ"), "first");
  EXPECT_EQ(Read("link.bin"), "target");
  // The run writes the name a link leads to: what was read is read again.
  ASSERT_EQ(Write("target.bin", "written by the run"), FileError::kNone);
  EXPECT_EQ(Read("link.bin"), "written by the run");
  EXPECT_EQ(Read("lib.obj"), "changed behind its back");
  Make("lib.obj", "changed while the question waited");
  fs_.ForgetNames();
  EXPECT_EQ(Read("lib.obj"), "changed while the question waited");
}

}  // namespace
}  // namespace vek
