#include "run/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  MemoryFileSystem fs_;
  ScriptedConsole console_;
  Platform platform_{console_, fs_};
  std::unique_ptr<vek::Run> run_ = std::make_unique<vek::Run>(platform_);
};

TEST_F(ScreenTest, AskLineWithInputNotATerminal) {
  struct Case {
    std::deque<std::string> answers;
    std::string answer;
    std::string console;
  };
  const Case cases[] = {
      {{"y   "}, "y", "Proceed?\r\n"},
      {{"\"Y, N\""}, "Y, N", "Proceed?\r\n"},
      {{""}, "", "Proceed?\r\n"},
      {{"y,n", "  n"}, "n", "Proceed?\r\nRedo from start\r\nProceed?\r\n"},
      {{"\"y\"x", "yes"}, "yes", "Proceed?\r\nRedo from start\r\nProceed?\r\n"},
      {{}, "", "Proceed?\r\n"},
      {{"y,n"}, "", "Proceed?\r\nRedo from start\r\nProceed?\r\n"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.answers = c.answers;
    Platform platform{console, fs_};
    auto run = std::make_unique<vek::Run>(platform);
    EXPECT_EQ(AskLine(*run, "Proceed?"), c.answer);
    EXPECT_EQ(console.output, c.console);
    EXPECT_EQ(run->console.column(), 0);
  }
}

TEST_F(ScreenTest, AskLineOnATerminalLeavesTheLineEndToEnter) {
  console_.inputIsTerminal = true;
  console_.answers = {"n"};
  EXPECT_EQ(AskLine(*run_, " Proceed? (Y/N)"), "n");
  run_->console.Line("next");
  EXPECT_EQ(console_.output, " Proceed? (Y/N)next\r\n");
}

TEST_F(ScreenTest, AskLineAtTheEndOfTerminalInputEndsTheLine) {
  console_.inputIsTerminal = true;
  EXPECT_EQ(AskLine(*run_, "Q"), "");
  EXPECT_EQ(console_.output, "Q\r\n");
}

TEST_F(ScreenTest, BellWritesOnlyBel) {
  run_->console.Text("ab");
  Bell(*run_);
  EXPECT_EQ(console_.output, "ab\a");
  EXPECT_EQ(run_->console.column(), 2);
}

TEST_F(ScreenTest, StopWithMessageRingsWritesAndStops) {
  try {
    StopWithMessage(*run_, "No valid option");
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.failure, Failure::kStop);
    EXPECT_EQ(console_.output, "\aNo valid option\r\n");
    return;
  }
  ADD_FAILURE() << "no fatal stop";
}

}  // namespace
}  // namespace vek
