// The real program under what only a process meets: signals, a console pipe closed early, a file
// size limit, a command file far larger than memory, and another run in the same directory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/process.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::TemporaryDirectory;
using Bytes = std::vector<uint8_t>;

ProcessResult RunJob(const TemporaryDirectory& dir, ProcessOptions options = {}) {
  options.directory = dir.path();
  options.args = {"JOBS"};
  return testing::RunProcess(VEK_BINARY, options);
}

// No name of an unfinished created or export file is left.
void ExpectNoUnfinishedFile(const TemporaryDirectory& dir, const std::string& what) {
  for (const std::string& entry : dir.Entries()) {
    EXPECT_EQ(entry.find(".vek-"), std::string::npos) << what << ": " << entry << " left";
  }
}

Bytes SmallScenery() {
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).Polygon(3, 128, 30).River(4, 128, 25).Building(128, 40);
  return b.Build();
}

// A signal while the run waits at the save question: the stop notice, the report as far as it
// was written, no temporary or created file, and the process dies of the signal.
TEST(SignalsTest, SignalAtTheSaveQuestionEndsTheRunCleanly) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string what = "signal " + std::to_string(signal);
    TemporaryDirectory dir;
    dir.Write("A.SCN", SmallScenery());
    // Slots: report 5, delete 6, save 9.
    dir.Write("JOBS.DAT", testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report",
                                                "delete", "2", "1", "save"}));
    ProcessOptions options;
    options.keepInputOpen = true;
    bool sent = false;
    options.onOutput = [&](pid_t pid, const std::string& output) {
      if (!sent && output.ends_with("Proceed? (Y/N)")) {
        sent = true;
        kill(pid, signal);
      }
    };
    const ProcessResult r = RunJob(dir, options);
    ASSERT_TRUE(sent) << what << "\n" << r.output;
    EXPECT_EQ(r.signal, signal) << what;
    EXPECT_THAT(r.output, EndsWith("Proceed? (Y/N)\r\n\r\nInterrupted at Ref: 9 (save)\r\n"))
        << what;
    const Bytes report = dir.Read("JOBS.RPT");
    EXPECT_THAT(std::string(report.begin(), report.end()), EndsWith("Instruction:delete\r\n"))
        << what;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.SCN", "JOBS.DAT", "JOBS.RPT"})) << what;
  }
}

// A console pipe closed after a few bytes: the run goes on and handles every file as usual,
// standard error says once that the console was lost, and the status is 1.
TEST(SignalsTest, ClosedConsolePipeLetsTheRunFinish) {
  TemporaryDirectory dir;
  const Bytes source = SmallScenery();
  dir.Write("A.SCN", source);
  // Four comments of 60,000 bytes: more console output than any pipe holds.
  const std::string comment(60000, 'c');
  dir.Write("JOBS.DAT", testing::CommandFile({comment, comment, comment, comment, "input", "A.SCN",
                                              "output", "B.SCN", "report", "save"}));
  ProcessOptions options;
  options.outputToRead = 10;
  const ProcessResult r = RunJob(dir, options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_THAT(r.errors, HasSubstr("console output could not be written"));
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_EQ(dir.Read("B.SCN"), source);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.SCN", "B.SCN", "JOBS.DAT", "JOBS.RPT"}));
}

// A created file larger than the file size limit: "Disk full", and no part of it is left.
TEST(SignalsTest, FileSizeLimitIsDiskFull) {
  TemporaryDirectory dir;
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0);
  for (int i = 0; i < 150; ++i) b.Building(128, 200);  // 30,000 bytes of buildings
  dir.Write("A.SCN", b.Build());
  // Slots: report 5, save 6.
  dir.Write("JOBS.DAT",
            testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "save"}));
  ProcessOptions options;
  options.fileSizeLimit = 20480;
  const ProcessResult r = RunJob(dir, options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_THAT(r.output, EndsWith("\r\n\r\nDisk full at Ref: 6 (save)\r\n"));
  EXPECT_FALSE(fs::exists(dir / "B.SCN"));
  ExpectNoUnfinishedFile(dir, "file size limit");
}

// The command file is read only up to END, a block at a time: 2 GB after END or 2 GB without a
// single line end cost no more memory than a 1 KB file.
TEST(SignalsTest, PeakMemoryDoesNotGrowWithTheCommandFile) {
  auto peak = [](const std::string& start, off_t size, const std::string& notice) {
    TemporaryDirectory dir;
    dir.Write("JOBS.DAT", start);
    if (truncate((dir / "JOBS.DAT").c_str(), size) != 0) {
      ADD_FAILURE() << "cannot make a sparse file of " << size << " bytes";
      return 0L;
    }
    const ProcessResult r = RunJob(dir);
    const std::vector<std::string> lines = testing::SplitLines(r.output);
    EXPECT_EQ(r.exitStatus, notice.empty() ? 0 : 1) << r.output;
    EXPECT_FALSE(lines.empty());
    if (!notice.empty() && !lines.empty()) {
      EXPECT_EQ(lines.back(), notice);
    }
    return r.maxResidentKiB;
  };
  const off_t kTwoGigabytes = off_t{2} << 30;
  const long small = peak("hello\r\nEND\r\n", 1024, "");
  const long afterEnd = peak("hello\r\nEND\r\n", kTwoGigabytes, "");
  const long oneItem = peak("hello\r\n", kTwoGigabytes, "Out of memory while reading JOBS.DAT");
  ASSERT_GT(small, 0);
  // Within 4 MB of each other; the whole file would be 2 GB.
  EXPECT_LT(afterEnd, small + 4096);
  EXPECT_LT(oneItem, small + 4096);
}

// Two runs of one command file in one directory, again and again: the run that finds the
// temporary file locked stops before it touches anything and says why; whichever finishes leaves
// a whole report and a whole created file, and no temporary file remains.
TEST(SignalsTest, TwoRunsInOneDirectory) {
  TemporaryDirectory dir;
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0);
  for (int i = 0; i < 300; ++i) b.Building(128, 40);
  const Bytes source = b.Build();
  dir.Write("A.SCN", source);
  dir.Write("JOBS.DAT",
            testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "save"}));
  ASSERT_EQ(RunJob(dir).exitStatus, 0);
  const Bytes report = dir.Read("JOBS.RPT");
  for (int round = 0; round < 10; ++round) {
    auto first = std::async(std::launch::async, [&] { return RunJob(dir); });
    const ProcessResult second = RunJob(dir);
    const ProcessResult one = first.get();
    for (const ProcessResult* r : {&one, &second}) {
      if (r->exitStatus == 0) continue;
      EXPECT_EQ(r->exitStatus, 1) << round;
      EXPECT_THAT(r->output, EndsWith("\r\n\r\nPath/File access error at Ref: 5 (report)\r\n"))
          << round;
      EXPECT_THAT(r->errors, HasSubstr("another run holds this directory's temporary file"))
          << round;
    }
    EXPECT_TRUE(one.exitStatus == 0 || second.exitStatus == 0) << round;
    EXPECT_EQ(dir.Read("JOBS.RPT"), report) << round;
    EXPECT_EQ(dir.Read("B.SCN"), source) << round;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.SCN", "B.SCN", "JOBS.DAT", "JOBS.RPT"}))
        << round;
  }
}

}  // namespace
}  // namespace vek
