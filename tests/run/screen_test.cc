#include "run/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "support/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  testing::InProcessRun p_;
  ScriptedConsole& console_ = p_.console;
  std::unique_ptr<vek::Run>& run_ = p_.run;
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
    testing::InProcessRun p;
    p.console.answers = c.answers;
    EXPECT_EQ(AskLine(*p.run, "Proceed?"), c.answer);
    EXPECT_EQ(p.console.output, c.console);
    EXPECT_EQ(p.run->console.column(), 0);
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
