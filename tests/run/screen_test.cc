#include "run/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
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
    EXPECT_EQ(stop.cause, "No valid option");
    return;
  }
  ADD_FAILURE() << "no fatal stop";
}

// Where the console breaks the line naming a file that export, import or library opens.
enum class Shape {
  kOneLine,    // words, name and kind fit 80 columns
  kKindBelow,  // the kind does not fit the rest of the line
  kNameBelow,  // the name does not fit the rest of the line, the kind fits after it
  kEachBelow,  // neither the name nor, after it, the kind fits
  kNameRunsOn  // the name is longer than a line: it runs on, the kind follows its end
};

std::vector<std::string> Expected(Shape shape, const std::string& name, const std::string& kind) {
  const std::string at = " Attempting to open ";
  switch (shape) {
    case Shape::kOneLine:
      return {at + name + kind};
    case Shape::kKindBelow:
      return {at + name, kind};
    case Shape::kNameBelow:
      return {at, name + kind};
    case Shape::kEachBelow:
      return {at, name, kind};
    case Shape::kNameRunsOn:
      return {at, name.substr(0, 80), name.substr(80) + kind};
  }
  return {};
}

// The words (20 columns), the file's name and the kind (14 columns for an export file, 15 for
// a scenery file) are three console items, each starting a new line when it does not fit.
TEST(AttemptingToOpenTest, LongNamesOfExportImportAndLibrary) {
  struct Case {
    size_t length;
    Shape exportShape;
    Shape libraryShape;
  };
  const Case cases[] = {
      {45, Shape::kOneLine, Shape::kOneLine},     {46, Shape::kOneLine, Shape::kKindBelow},
      {47, Shape::kKindBelow, Shape::kKindBelow}, {60, Shape::kKindBelow, Shape::kKindBelow},
      {61, Shape::kNameBelow, Shape::kNameBelow}, {65, Shape::kNameBelow, Shape::kNameBelow},
      {66, Shape::kNameBelow, Shape::kEachBelow}, {100, Shape::kNameRunsOn, Shape::kNameRunsOn},
  };
  const std::vector<uint8_t> source = SceneryBuilder().Line(7, {{0, 0}, {100, 0}}, {}).Build();
  for (const Case& c : cases) {
    const std::string name = std::string(c.length - 4, 'N') + ".BIN";
    struct Instruction {
      const char* keyword;
      std::vector<std::string_view> items;
      std::string kind;
      Shape shape;
      std::vector<uint8_t> file;  // the file read; none for export
    };
    const Instruction instructions[] = {
        {"export", {"export", name, "5", "1"}, " (Export file)", c.exportShape, {}},
        {"import",
         {"import", name, "5"},
         " (Export file)",
         c.exportShape,
         testing::Record(source, kLineClass, 1)},
        {"library",
         {"library", name},
         " (scenery file)",
         c.libraryShape,
         LibraryObject(ElementRecord(kGateClass, {}), {})},
    };
    for (const Instruction& i : instructions) {
      MemoryFileSystem fs;
      fs.AddFile("A.SCN", source);
      if (!i.file.empty()) fs.AddFile(name, i.file);
      std::string text = "input\r\nA.SCN\r\noutput\r\nB.SCN\r\nreport\r\n";
      for (std::string_view item : i.items) text += std::string(item) + "\r\n";
      const testing::RunResult r = testing::RunCommandFile(fs, text + "END\r\n");
      ASSERT_EQ(r.status, 0) << i.keyword << ' ' << c.length << '\n' << r.console;
      EXPECT_EQ(testing::LinesBefore(r.ConsoleLines(), i.keyword), Expected(i.shape, name, i.kind))
          << i.keyword << ' ' << c.length;
    }
  }
}

}  // namespace
}  // namespace vek
