// Every file operation of a run that touches every kind of file fails in turn. Whatever fails,
// the run stops with the failure message of the cause and exit status 1, the source stays as it
// was, and a created or export file is either absent or whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"
#include "testkit/process.h"

namespace vek {
namespace {

using ::testing::HasSubstr;
using testing::RunCommandFile;
using testing::RunResult;
using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;
using Operation = MemoryFileSystem::Operation;

// A polygon (30 bytes), a river (25), a road (30) and a building (40). The edited form is what
// the run below makes of it: the polygon's range 64, the river deleted, the imported road and the
// placed building added at the ends of their classes.
Bytes Scenery(bool edited) {
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).Vor("113.90", 16400.0, 16500.0);
  b.Polygon(3, edited ? 64 : 128, 30);
  if (!edited) b.River(4, 128, 25);
  b.Road(128, 30);
  if (edited) b.Raw(kRoadClass, ElementRecord(kRoadClass, {.range = 5, .length = 30}));
  b.Building(128, 40);
  if (edited) b.Raw(kBuildingClass, ElementRecord(kBuildingClass, {.length = 40}));
  return b.Build();
}

// Slots: report 5, setrange 6, export 10, import 14, lib 19, delete 21, save 24.
const std::string kCommandFile = testing::CommandFile(
    {"input", "A.SCN",  "output", "B.SCN",   "report", "setrange", "2",     "1",
     "64",    "export", "E.EXP",  "2",       "1",      "import",   "I.EXP", "4",
     "type",  "9",      "lib",    "LIB.BGL", "delete", "3",        "1",     "save"});

struct Outcome {
  RunResult result;
  Bytes source;
};

Outcome RunEverything(MemoryFileSystem& fs, ScriptedConsole* console = nullptr) {
  const Bytes source = Scenery(false);
  fs.AddFile("A.SCN", source);
  fs.AddFile("I.EXP", ElementRecord(kRoadClass, {.range = 5, .length = 30}));
  fs.AddFile("LIB.BGL", LibraryObject(ElementRecord(kBuildingClass, {.length = 40}), {}));
  ScriptedConsole local;
  if (console == nullptr) console = &local;
  console->answers = {"y"};
  return {RunCommandFile(fs, kCommandFile, console), source};
}

// What holds after any run: the source as it was, and the created and export files absent or
// exactly what a whole run writes.
void ExpectNothingHalfDone(const MemoryFileSystem& fs, const Outcome& outcome,
                           const std::string& what) {
  EXPECT_EQ(fs.FileBytes("A.SCN"), outcome.source) << what;
  if (fs.Exists("B.SCN")) {
    EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true)) << what;
  }
  if (fs.Exists("E.EXP")) {
    EXPECT_EQ(fs.FileBytes("E.EXP"), testing::Record(Scenery(true), kPolygonClass, 1)) << what;
  }
  for (const std::string& name : fs.FileNames()) {
    EXPECT_FALSE(name.ends_with(MemoryFileSystem::kUnfinished)) << what << ": " << name << " left";
  }
}

std::string LastLine(const RunResult& result) {
  const std::vector<std::string> lines = result.ConsoleLines();
  return lines.empty() ? std::string() : lines.back();
}

TEST(FaultInjectionTest, RunWithoutFaultsWritesEveryFile) {
  MemoryFileSystem fs;
  const Outcome outcome = RunEverything(fs);
  ASSERT_EQ(outcome.result.status, 0) << outcome.result.console;
  EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true));
  EXPECT_EQ(fs.FileBytes("E.EXP"), testing::Record(Scenery(true), kPolygonClass, 1));
  EXPECT_FALSE(fs.Exists("vek.xxx"));
}

struct Fault {
  const char* file;
  Operation operation;
  FileError error;
  const char* notice;        // the stop notice when the first such operation fails
  const char* message = "";  // the line before the notice, for a stop after a message
};

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kOpen:
      return "open";
    case Operation::kRead:
      return "read";
    case Operation::kWrite:
      return "write";
    case Operation::kRemove:
      return "delete";
    case Operation::kClose:
      return "close";
  }
  return "?";
}

// A failure while the end of the run closes the files is reported as such.
const Fault kFaults[] = {
    {"JOBS.DAT", Operation::kOpen, FileError::kFileNotFound,
     "File not found while reading JOBS.DAT"},
    {"JOBS.DAT", Operation::kOpen, FileError::kAccessError,
     "Path/File access error while reading JOBS.DAT"},
    {"JOBS.DAT", Operation::kRead, FileError::kAccessError,
     "Path/File access error while reading JOBS.DAT"},
    {"JOBS.RPT", Operation::kOpen, FileError::kPathNotFound, "Path not found at Ref: 5 (report)"},
    {"JOBS.RPT", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 5 (report)"},
    {"JOBS.RPT", Operation::kWrite, FileError::kDiskFull, "Disk full at the end of the run"},
    {"JOBS.RPT", Operation::kClose, FileError::kDiskFull, "Disk full at the end of the run"},
    {"vek.xxx", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 5 (report)"},
    // The bodies reach the temporary file when save begins; it is never read.
    {"vek.xxx", Operation::kWrite, FileError::kDiskFull, "Disk full at Ref: 24 (save)"},
    {"vek.xxx", Operation::kClose, FileError::kDiskFull, "Disk full at the end of the run"},
    {"vek.xxx", Operation::kRemove, FileError::kAccessError,
     "Path/File access error at the end of the run"},
    {"A.SCN", Operation::kOpen, FileError::kFileNotFound, "STOP at Ref: 5 (report)",
     "\a Bad source file request..."},
    {"A.SCN", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 5 (report)"},
    {"A.SCN", Operation::kRead, FileError::kAccessError,
     "Path/File access error at Ref: 5 (report)"},
    // The report looks at the created file's name and directory before save creates it.
    {"B.SCN", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 5 (report)"},
    {"B.SCN", Operation::kOpen, FileError::kPathNotFound, "Path not found at Ref: 5 (report)"},
    {"B.SCN", Operation::kClose, FileError::kDiskFull, "Disk full at Ref: 24 (save)"},
    {"B.SCN", Operation::kWrite, FileError::kDiskFull, "Disk full at Ref: 24 (save)"},
    {"E.EXP", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 10 (export)"},
    {"E.EXP", Operation::kWrite, FileError::kDiskFull, "Disk full at Ref: 10 (export)"},
    {"E.EXP", Operation::kClose, FileError::kDiskFull, "Disk full at Ref: 10 (export)"},
    {"I.EXP", Operation::kOpen, FileError::kFileNotFound, "File not found at Ref: 14 (import)"},
    {"I.EXP", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 14 (import)"},
    // An import file that cannot be read counts as missing.
    {"I.EXP", Operation::kRead, FileError::kAccessError, "File not found at Ref: 14 (import)"},
    {"LIB.BGL", Operation::kOpen, FileError::kFileNotFound, "STOP at Ref: 19 (lib)",
     "\aCan't find scenery file (LIB.BGL), please check"},
    {"LIB.BGL", Operation::kOpen, FileError::kAccessError,
     "Path/File access error at Ref: 19 (lib)"},
    {"LIB.BGL", Operation::kRead, FileError::kAccessError,
     "Path/File access error at Ref: 19 (lib)"},
};

// The first, the second, ... operation of the kind fails, until the run has fewer of them and
// ends normally.
TEST(FaultInjectionTest, EachOperationOnEachFileFailsInTurn) {
  for (const Fault& fault : kFaults) {
    const std::string what =
        std::string(fault.file) + " " + OperationName(fault.operation) + " fails";
    // The failure text with which the notice begins, wherever the run stops.
    const std::string notice = fault.notice;
    const std::string failure =
        notice.substr(0, std::min(notice.find(" at "), notice.find(" while ")));
    int nth = 1;
    for (; nth <= 100; ++nth) {
      MemoryFileSystem fs;
      fs.InjectFailure(fault.file, fault.operation, fault.error, nth);
      const Outcome outcome = RunEverything(fs);
      const std::string at = what + " from its " + std::to_string(nth) + ". time on";
      ExpectNothingHalfDone(fs, outcome, at);
      if (outcome.result.status == 0) break;
      EXPECT_EQ(outcome.result.status, 1) << at;
      if (nth == 1) {
        EXPECT_EQ(LastLine(outcome.result), fault.notice) << at << "\n" << outcome.result.console;
        EXPECT_THAT(outcome.result.console,
                    HasSubstr(std::string(fault.message) + "\r\n\r\n" + fault.notice + "\r\n"))
            << at;
      } else {
        EXPECT_THAT(LastLine(outcome.result), StartsWith(failure)) << at;
      }
    }
    EXPECT_GT(nth, 1) << what << " never stopped the run";
    EXPECT_LE(nth, 100) << what << " stopped every run";
  }
}

// The bodies stored are kept in memory, so the temporary file is only written: a run in which
// every read of it would fail ends as usual.
TEST(FaultInjectionTest, TemporaryFileIsNeverRead) {
  MemoryFileSystem fs;
  fs.InjectFailure("vek.xxx", Operation::kRead, FileError::kAccessError);
  const Outcome outcome = RunEverything(fs);
  EXPECT_EQ(outcome.result.status, 0) << outcome.result.console;
  EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true));
  EXPECT_EQ(fs.FileBytes("E.EXP"), testing::Record(Scenery(true), kPolygonClass, 1));
}

// The blocked run shows the usual lines, touches neither the report nor the created file of the
// run that holds the lock, and says on standard error why it stopped.
TEST(FaultInjectionTest, TemporaryFileLockedByAnotherRun) {
  MemoryFileSystem fs;
  fs.HoldLock("vek.xxx");
  fs.AddFile("B.SCN", "the created file of the run that holds the lock");
  fs.AddFile("JOBS.RPT", "the report of the run that holds the lock");
  ScriptedConsole console;
  const Outcome outcome = RunEverything(fs, &console);
  EXPECT_EQ(outcome.result.status, 1);
  const std::vector<std::string> lines = outcome.result.ConsoleLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{" Attempting to open JOBS.RPT (report file)",
                                      " Attempting to open vek.xxx (temporary file)", "",
                                      "Path/File access error at Ref: 5 (report)"}));
  EXPECT_EQ(fs.FileText("B.SCN"), "the created file of the run that holds the lock");
  EXPECT_EQ(fs.FileText("JOBS.RPT"), "the report of the run that holds the lock");
  EXPECT_EQ(fs.FileBytes("A.SCN"), outcome.source);
  EXPECT_THAT(console.errors,
              HasSubstr("vek.xxx: another run holds this directory's temporary file"));
  EXPECT_EQ(std::count(console.errors.begin(), console.errors.end(), '\n'), 1);
}

// The report removes an earlier created file without emptying it first: another name of the
// file keeps its bytes, and a removal that fails leaves the file whole.
TEST(FaultInjectionTest, EarlierCreatedFileIsRemovedWithoutBeingEmptied) {
  const std::string earlier = "the created file of an earlier run";
  for (const bool removable : {true, false}) {
    MemoryFileSystem fs;
    fs.AddFile("B.SCN", earlier);
    fs.AddLink("B.SCN", "KEEP.SCN");
    if (!removable) fs.InjectFailure("B.SCN", Operation::kRemove, FileError::kAccessError);
    const Outcome outcome = RunEverything(fs);
    const std::string what = removable ? "removable" : "not removable";
    EXPECT_EQ(fs.FileText("KEEP.SCN"), earlier) << what;
    if (removable) {
      EXPECT_EQ(outcome.result.status, 0) << what;
      EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true)) << what;
    } else {
      EXPECT_EQ(outcome.result.status, 1) << what;
      EXPECT_EQ(LastLine(outcome.result), "Path/File access error at Ref: 5 (report)") << what;
      EXPECT_EQ(fs.FileText("B.SCN"), earlier) << what;
    }
  }
}

// A signal may come at any point where the run looks for one: between instructions, between the
// chains of the report, between the classes save writes, while the command file is read. The
// run stops with "Interrupted"; the report keeps what was written, the temporary file is gone, and
// the created and export files are absent or whole.
TEST(FaultInjectionTest, InterruptedAtEachPointEndsCleanly) {
  MemoryFileSystem whole;
  ASSERT_EQ(RunEverything(whole).result.status, 0);
  const std::string report = whole.FileText("JOBS.RPT");
  int at = 1;
  for (; at <= 200; ++at) {
    MemoryFileSystem fs;
    ScriptedConsole console;
    console.interruptAt = at;
    const Outcome outcome = RunEverything(fs, &console);
    const std::string what = "interrupted at the " + std::to_string(at) + ". look";
    ExpectNothingHalfDone(fs, outcome, what);
    if (!console.interrupted) {
      EXPECT_EQ(outcome.result.status, 0) << what;
      break;
    }
    EXPECT_EQ(outcome.result.status, 1) << what;
    EXPECT_THAT(LastLine(outcome.result), StartsWith("Interrupted")) << what;
    EXPECT_FALSE(fs.Exists("vek.xxx")) << what;
    EXPECT_EQ(report.rfind(fs.FileText("JOBS.RPT"), 0), 0u) << what;
  }
  EXPECT_GT(at, 30) << "too few points were tried";
  EXPECT_LE(at, 200) << "the run never got to its end";
}

TEST(FaultInjectionTest, InterruptedAtTheSaveQuestion) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  console.interruptWhileReading = true;
  const Outcome outcome = RunEverything(fs, &console);
  EXPECT_EQ(outcome.result.status, 1);
  const std::vector<std::string> lines = outcome.result.ConsoleLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{" You are about to delete some elements.  Proceed? (Y/N)", "",
                                      "Interrupted at Ref: 24 (save)"}));
  EXPECT_FALSE(fs.Exists("B.SCN"));
  EXPECT_FALSE(fs.Exists("vek.xxx"));
  // Every line the report got before the question, the echo of "delete" the last.
  const std::vector<std::string> report = testing::SplitLines(fs.FileText("JOBS.RPT"));
  ASSERT_FALSE(report.empty());
  EXPECT_THAT(report.back(), ::testing::EndsWith("Instruction:delete"));
  ExpectNothingHalfDone(fs, outcome, "interrupted at the question");
}

// A console that cannot be written (a closed pipe) does not stop the run: every file is handled
// as usual, standard error says so once, and the status is 1.
TEST(FaultInjectionTest, ConsoleThatCannotBeWritten) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  console.outputFails = true;
  const Outcome outcome = RunEverything(fs, &console);
  EXPECT_EQ(outcome.result.status, 1);
  EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true));
  EXPECT_EQ(fs.FileBytes("E.EXP"), testing::Record(Scenery(true), kPolygonClass, 1));
  EXPECT_FALSE(fs.Exists("vek.xxx"));
  MemoryFileSystem reference;
  RunEverything(reference);
  EXPECT_EQ(fs.FileText("JOBS.RPT"), reference.FileText("JOBS.RPT"));
  EXPECT_THAT(console.errors, HasSubstr("console output could not be written"));
  EXPECT_EQ(std::count(console.errors.begin(), console.errors.end(), '\n'), 1);
}

// An allocation that fails anywhere in the run is a fatal stop like any other.
TEST(FaultInjectionTest, AllocationFailureIsOutOfMemory) {
  class FailingFileSystem : public MemoryFileSystem {
   public:
    FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override {
      if (name == "A.SCN") throw std::bad_alloc();
      return MemoryFileSystem::Open(name, mode, file);
    }
  };
  FailingFileSystem fs;
  const Outcome outcome = RunEverything(fs);
  EXPECT_EQ(outcome.result.status, 1);
  EXPECT_EQ(LastLine(outcome.result), "Out of memory at Ref: 5 (report)");
  EXPECT_FALSE(fs.Exists("B.SCN"));
}

// A device that holds exactly the bytes a file needs takes it; one byte less is "Disk full" and
// leaves no created or export file. The temporary file holds the polygon, the imported road and
// the placed building, each followed by one unwritten byte: 30 + 1 + 30 + 1 + 40 bytes.
TEST(FaultInjectionTest, FullDevice) {
  struct Case {
    const char* file;
    uint64_t fits;
    const char* notice;
  };
  const Case cases[] = {
      {"B.SCN", Scenery(true).size(), "Disk full at Ref: 24 (save)"},
      {"E.EXP", 30, "Disk full at Ref: 10 (export)"},
      {"vek.xxx", 102, "Disk full at Ref: 24 (save)"},
  };
  for (const Case& c : cases) {
    for (uint64_t limit : {c.fits, c.fits - 1, uint64_t{0}}) {
      MemoryFileSystem fs;
      fs.LimitSize(c.file, limit);
      const Outcome outcome = RunEverything(fs);
      const std::string what = std::string(c.file) + " limited to " + std::to_string(limit);
      ExpectNothingHalfDone(fs, outcome, what);
      if (limit == c.fits) {
        EXPECT_EQ(outcome.result.status, 0) << what;
        continue;
      }
      EXPECT_EQ(outcome.result.status, 1) << what;
      if (limit == c.fits - 1) {
        EXPECT_EQ(LastLine(outcome.result), c.notice) << what;
      }
      EXPECT_THAT(LastLine(outcome.result), StartsWith("Disk full")) << what;
    }
  }
}

// A device named as the created file takes the file where it stands and is never removed: not by
// the report's clearing of an earlier created file, nor after a failed save.
TEST(FaultInjectionTest, DeviceAsTheCreatedFile) {
  for (const bool full : {false, true}) {
    MemoryFileSystem fs;
    fs.AddDevice("B.SCN");
    if (full) fs.LimitSize("B.SCN", 0);
    const Outcome outcome = RunEverything(fs);
    const std::string what = full ? "full device" : "device";
    EXPECT_TRUE(fs.Exists("B.SCN")) << what;
    if (full) {
      EXPECT_EQ(outcome.result.status, 1) << what;
      EXPECT_EQ(LastLine(outcome.result), "Disk full at Ref: 24 (save)");
      EXPECT_EQ(outcome.result.errors, "vek: JOBS.DAT:24: save: B.SCN: disk full\n");
      EXPECT_EQ(fs.FileBytes("B.SCN"), Bytes());
    } else {
      EXPECT_EQ(outcome.result.status, 0) << what;
      EXPECT_EQ(fs.FileBytes("B.SCN"), Scenery(true));
    }
  }
}

// The report is written as the run goes and reaches the device at the latest when the run ends.
TEST(FaultInjectionTest, ReportOnAFullDevice) {
  for (uint64_t limit : {0, 100}) {
    MemoryFileSystem fs;
    fs.LimitSize("JOBS.RPT", limit);
    const Outcome outcome = RunEverything(fs);
    EXPECT_EQ(outcome.result.status, 1) << limit;
    EXPECT_EQ(LastLine(outcome.result), "Disk full at the end of the run") << limit;
    ExpectNothingHalfDone(fs, outcome, "report limited to " + std::to_string(limit));
  }
}

// The real program with its report file on a full device of its own.
TEST(FaultInjectionTest, ProgramWithTheReportOnAFullDevice) {
  testing::TemporaryDirectory dir;
  const Bytes source = Scenery(false);
  dir.Write("A.SCN", source);
  dir.Write("JOBS.DAT", testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report",
                                              "setrange", "2", "1", "64", "save"}));
  if (mknod((dir / "JOBS.RPT").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device can be made here (mknod not allowed)";
  }
  testing::ProcessOptions options;
  options.directory = dir.path();
  options.args = {"JOBS"};
  const testing::ProcessResult r = testing::RunProcess(VEK_BINARY, options);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_THAT(r.output, HasSubstr("\r\n\r\nDisk full at the end of the run\r\n"));
  EXPECT_EQ(dir.Read("A.SCN"), source);
}

}  // namespace
}  // namespace vek
