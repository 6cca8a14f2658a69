// The real program, run as a process in a directory of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/run.h"
#include "testkit/builder.h"

namespace vek {
namespace {

struct ProcessResult {
  int status = -1;
  std::string output;
};

// Runs the program with the given arguments in directory, standard input from /dev/null.
ProcessResult RunProgram(const std::string& directory, const std::vector<std::string>& args) {
  ProcessResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  std::vector<char*> argv;
  std::string program = VEK_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(pipeFds[1], STDOUT_FILENO) < 0 ||
        chdir(directory.c_str()) != 0) {
      _exit(127);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  }
  return result;
}

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  std::string dir_;
};

const std::string kStart =
    "\r\n" + std::string(kBanner) + "\r\n\r\n\r\n Attempting to open JOBS.DAT (DAT file)\r\n";

TEST_F(BinaryTest, RunsACommandFileFoundRegardlessOfCase) {
  Write("jobs.dat", "outdir,C:\\OUT\r\n  hello  \r\nEND\r\nignored\r\n");
  ProcessResult r = RunProgram(dir_, {"Jobs.txt", "second"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kStart +
                          " Ref: 2       Instruction:outdir\r\n"
                          " Ref: 3       Comment:hello\r\n"
                          "\r\n" +
                          std::string(kBanner) + "\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"jobs.dat"});
}

TEST_F(BinaryTest, FailuresGiveTheirExitStatus) {
  ProcessResult none = RunProgram(dir_, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.output, "         requires a command line argument.\r\n\r\n");

  ProcessResult missing = RunProgram(dir_, {"JOBS"});
  EXPECT_EQ(missing.status, 1);
  ASSERT_EQ(missing.output.rfind(kStart + "\r\nFile not found", 0), 0u) << missing.output;
  EXPECT_EQ(missing.output.substr(missing.output.size() - 2), "\r\n");
  EXPECT_EQ(missing.output.find("\r\n", kStart.size() + 2), missing.output.size() - 2);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(BinaryTest, AScriptLearnsFromTheStatusWhetherTheSaveHappened) {
  const std::vector<uint8_t> source = SceneryBuilder().Road(128, 30).Road(128, 30).Build();
  Write("a.scn", std::string(source.begin(), source.end()));
  Write("task.dat", "input,A.SCN,output,B.SCN,report,delete,4,1,save,END\r\n");
  // Standard input is at its end: the question is met by it.
  ProcessResult asked = RunProgram(dir_, {"./task"});
  EXPECT_EQ(asked.status, 3);
  EXPECT_NE(asked.output.find(" SAVE aborted by user\r\n"), std::string::npos) << asked.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/B.SCN"));

  ProcessResult answered = RunProgram(dir_, {"--yes", "./task"});
  EXPECT_EQ(answered.status, 0) << answered.output;
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/B.SCN"), source.size() - 30);

  EXPECT_EQ(RunProgram(dir_, {"./task", "--yes"}).status, 2);
  EXPECT_EQ(RunProgram(dir_, {"-h"}).status, 0);
}

}  // namespace
}  // namespace vek
