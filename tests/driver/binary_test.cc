// The real program, run as a process in a directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/process.h"

namespace vek {
namespace {

using testing::ProcessResult;

// Each test starts with a temporary directory of its own, puts command files and scenery there,
// runs the program in it and judges it from outside: by exit status, console text, standard error
// and the files left behind.
class BinaryTest : public ::testing::Test {
 protected:
  // Runs the program with the given arguments in the directory, standard input at its end.
  ProcessResult RunProgram(const std::vector<std::string>& args) const {
    testing::ProcessOptions options;
    options.directory = dir_.path();
    options.args = args;
    return testing::RunProcess(VEK_BINARY, options);
  }

  testing::TemporaryDirectory dir_;
};

const std::string kStart = testing::StartLines("JOBS.DAT");

TEST_F(BinaryTest, RunsACommandFileFoundRegardlessOfCase) {
  // The argument says Jobs.txt but the file is jobs.dat, so both the extension and the case have
  // to be resolved. The line after END must leave no trace in the output.
  dir_.Write("jobs.dat", "outdir,C:\\OUT\r\n  hello  \r\nEND\r\nignored\r\n");
  ProcessResult r = RunProgram({"Jobs.txt", "second"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.output, kStart +
                          " Ref: 2       Instruction:outdir\r\n"
                          " Ref: 3       Comment:hello\r\n"
                          "\r\n" +
                          std::string(kBanner) + "\r\n");
  // The outdir instruction alone creates nothing on disk.
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"jobs.dat"});
}

TEST_F(BinaryTest, FailuresGiveTheirExitStatus) {
  ProcessResult none = RunProgram({});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_EQ(none.output, "         requires a command line argument.\r\n\r\n");

  ProcessResult missing = RunProgram({"JOBS"});
  EXPECT_EQ(missing.exitStatus, 1);
  // With position 0, rfind can match only at the start, so this is a prefix test. It is an ASSERT
  // because the lines below compute offsets from the output's size.
  ASSERT_EQ(missing.output.rfind(kStart + "\r\nFile not found", 0), 0u) << missing.output;
  EXPECT_EQ(missing.output.substr(missing.output.size() - 2), "\r\n");
  // The search starts past the line end that follows kStart. The next one found must be the last
  // two characters, so the message is a single line.
  EXPECT_EQ(missing.output.find("\r\n", kStart.size() + 2), missing.output.size() - 2);
  EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(BinaryTest, AScriptLearnsFromTheStatusWhetherTheSaveHappened) {
  const std::vector<uint8_t> source = SceneryBuilder().Road(128, 30).Road(128, 30).Build();
  dir_.Write("a.scn", source);
  dir_.Write("task.dat", "input,A.SCN,output,B.SCN,report,delete,4,1,save,END\r\n");
  // Standard input is at its end: the question is met by it.
  ProcessResult asked = RunProgram({"./task"});
  EXPECT_EQ(asked.exitStatus, 3);
  EXPECT_NE(asked.output.find(" SAVE aborted by user\r\n"), std::string::npos) << asked.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "B.SCN"));

  ProcessResult answered = RunProgram({"--yes", "./task"});
  EXPECT_EQ(answered.exitStatus, 0) << answered.output;
  // One of the two roads is deleted, which makes the saved file 30 bytes shorter, the size passed
  // to Road.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "B.SCN"), source.size() - 30);

  // The option counts only before the command file; after it, the run ends with status 2, as with
  // no arguments.
  EXPECT_EQ(RunProgram({"./task", "--yes"}).exitStatus, 2);
  EXPECT_EQ(RunProgram({"-h"}).exitStatus, 0);
}

TEST_F(BinaryTest, StandardErrorNamesFilesAsTheyAreOnDisk) {
  std::filesystem::create_directories(dir_ / "jobs/field01");
  dir_.Write("jobs/field01/FIELD01.DAT", "input,Jobs\\Field01\\A.SCN,output,B.SCN,report,END\r\n");
  ProcessResult r = RunProgram({"jobs/field01/field01"});
  EXPECT_EQ(r.exitStatus, 1);
  // The directories take their spelling from disk, while A.SCN, which does not exist, keeps the
  // one in the command file.
  EXPECT_EQ(r.errors,
            "vek: jobs/field01/FIELD01.DAT:1: report: jobs/field01/A.SCN: no such file\n");
  EXPECT_NE(r.output.find(" Attempting to open JOBS/FIELD01/FIELD01.DAT (DAT file)\r\n"),
            std::string::npos)
      << r.output;
  ProcessResult check = RunProgram({"--check", "jobs/field01/field01"});
  EXPECT_EQ(check.exitStatus, 1);
  // With --check the finding goes to standard output and quotes the source name exactly as the
  // command file wrote it.
  EXPECT_EQ(check.output,
            "jobs/field01/FIELD01.DAT:1: error: 'report' cannot find the source file "
            "'Jobs\\Field01\\A.SCN'\n"
            "jobs/field01/FIELD01.DAT: 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace vek
