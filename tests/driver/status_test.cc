// What a script learns from a run besides its console: the exit status and standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/run_vek.h"
#include "run/diagnostics.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::CommandFile;
using ::testing::HasSubstr;
using testing::Record;
using testing::RunArguments;
using testing::RunCommandFile;
using testing::RunCommandLine;
using testing::RunResult;
using Bytes = std::vector<uint8_t>;

// Polygon 1 altered, road 1, line 1 of colour 7.
Bytes Source() {
  // The altered mark makes the strict test's find number skip the polygon, the road is there to be
  // deleted as class 4, and colour 7 lets find pick out the line.
  return SceneryBuilder().Polygon(3).Altered().Road().Line(7, {{0, 0}, {100, 0}}, {}).Build();
}

// Items one a line: input A.SCN, output B.SCN and report on lines 1 to 5, then the items.
std::string Job(std::initializer_list<std::string_view> items) {
  std::string text = "input\r\nA.SCN\r\noutput\r\nB.SCN\r\nreport\r\n";
  for (std::string_view item : items) text += std::string(item) + "\r\n";
  return text + "END\r\n";
}

// Runs the text as JOBS.DAT with Source() as A.SCN, writing both files itself, so a test that
// needs another source must set up its own run. Options go in front of the command word. A caller
// that scripts answers or watches the output passes its console; otherwise a local one serves, and
// its output is copied into the result before it goes away.
RunResult RunText(MemoryFileSystem& fs, std::string_view text,
                  const std::vector<std::string_view>& options = {},
                  ScriptedConsole* console = nullptr) {
  fs.AddFile("A.SCN", Source());
  fs.AddFile("JOBS.DAT", text);
  std::vector<std::string_view> args(options);
  args.push_back("JOBS");
  ScriptedConsole local;
  ScriptedConsole& out = console != nullptr ? *console : local;
  Platform platform{out, fs};
  RunResult result;
  result.status = RunVek(platform, std::span<const std::string_view>(args));
  result.console = out.output;
  result.errors = out.errors;
  return result;
}

// Builds the text that --verbose writes to standard error: a line for each class, in the order
// given, then the line about the created file. The command file name is a parameter because that
// text carries the name as it is on disk.
std::string Summary(const std::vector<std::string>& classes, const std::string& last,
                    const std::string& commandFile = "JOBS.DAT") {
  std::string text;
  for (const std::string& line : classes) text += "vek: " + commandFile + ": " + line + "\n";
  return text + "vek: " + commandFile + ": " + last + "\n";
}

// A line's place is its element class less one: road, class 4, is at index 3 and line, class 5, at
// index 4. Tests replace single entries by that index, so the order matters.
const std::vector<std::string> kNoChanges = {
    "navaid: 0 changed, 0 added, 0 deleted",   "polygon: 0 changed, 0 added, 0 deleted",
    "river: 0 changed, 0 added, 0 deleted",    "road: 0 changed, 0 added, 0 deleted",
    "line: 0 changed, 0 added, 0 deleted",     "runway: 0 changed, 0 added, 0 deleted",
    "mountain: 0 changed, 0 added, 0 deleted", "gate: 0 changed, 0 added, 0 deleted",
    "building: 0 changed, 0 added, 0 deleted"};

TEST(StopDiagnosticTest, EveryStopNamesLineInstructionFileAndCause) {
  struct Case {
    std::string what;
    std::string commandFile;
    std::function<void(MemoryFileSystem&)> setUp;
    std::string error;
  };
  const auto nothing = [](MemoryFileSystem&) {};
  const Case cases[] = {
      {"missing source", CommandFile({"input", "EXAMPLE.SCN", "output", "NEW.SCN", "report"}),
       nothing, "vek: JOBS.DAT:5: report: EXAMPLE.SCN: no such file"},
      {"no output named", CommandFile({"input", "A.SCN", "report"}), nothing,
       "vek: JOBS.DAT:3: report: no output file was named"},
      {"no input named", CommandFile({"report"}), nothing,
       "vek: JOBS.DAT:1: report: no input file was named, and it names the report file"},
      {"created file on a full disk", Job({"save"}),
       [](MemoryFileSystem& fs) { fs.LimitSize("B.SCN", 10); },
       "vek: JOBS.DAT:6: save: B.SCN: disk full"},
      {"report file on a full disk", Job({}),
       [](MemoryFileSystem& fs) { fs.LimitSize("JOBS.RPT", 10); },
       "vek: JOBS.DAT:6: end of run: JOBS.RPT: disk full"},
      {"temporary file held by another run", Job({}),
       [](MemoryFileSystem& fs) { fs.HoldLock("vek.xxx"); },
       "vek: JOBS.DAT:5: report: vek.xxx: another run holds this directory's temporary file"},
      {"skip before the report", CommandFile({"delete", "1", "1"}), nothing,
       "vek: JOBS.DAT:1: delete: the report file is not open yet (report must come first)"},
      {"instruction before the report", CommandFile({"save"}), nothing,
       "vek: JOBS.DAT:1: save: REPORT command must preceed any requests for changes or "
       "additions"},
      {"number out of range", Job({"delete", "70000", "1"}), nothing,
       "vek: JOBS.DAT:6: delete: overflow (a number out of range)"},
      {"missing library file", Job({"library", "LIB.SCN"}), nothing,
       "vek: JOBS.DAT:6: library: LIB.SCN: no such file"},
      {"missing import file", Job({"import", "X.EXP", "5"}), nothing,
       "vek: JOBS.DAT:6: import: X.EXP: no such file"},
      {"items sharing lines",
       "input,A.SCN,output,B.SCN,report\r\n\r\nfind,bogus,0,\r\nline\r\nEND\r\n", nothing,
       "vek: JOBS.DAT:4: line: No valid option found for line criterion"},
      {"no END", "report\r\nhello\r\n", nothing,
       "vek: JOBS.DAT:2: the command file ends before its END item"},
      {"LF alone", "report\nsave\nEND\n", nothing,
       "vek: JOBS.DAT:3: the command file ends before its END item (its lines end with LF "
       "alone, not CR LF)"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // Limits and locks are set by name before the files exist: RunText adds the source and the
    // command file, and the run itself makes the file that hits the limit.
    c.setUp(fs);
    const RunResult r = RunText(fs, c.commandFile);
    EXPECT_EQ(r.status, 1) << c.what;
    // The whole of standard error is compared, so a second line about the same stop would fail the
    // case too.
    EXPECT_EQ(r.errors, c.error + "\n") << c.what << '\n' << r.console;
  }
}

TEST(StopDiagnosticTest, MissingCommandFile) {
  MemoryFileSystem fs;
  const RunResult r = RunCommandLine(fs, "w.d/jobs");
  EXPECT_EQ(r.status, 1);
  // No line number follows the name, since no line was read. The missing directory is told apart
  // from a missing file, as on the console.
  EXPECT_EQ(r.errors, "vek: W.D/JOBS.DAT: no such directory\n");
}

// Lines on standard error name each file as it is on disk, every directory as it resolved, so
// that an editor can jump to it; the console keeps the names as the run spells them.
TEST(StopDiagnosticTest, NamesFilesAsTheyAreOnDisk) {
  struct Case {
    std::vector<std::string_view> options;
    std::string items;
    std::function<void(MemoryFileSystem&)> setUp;
    std::string errors;
  };
  const std::string place = "vek: jobs/field01/FIELD01.DAT:";
  const auto nothing = [](MemoryFileSystem&) {};
  // Directories take their spelling from the disk, and the last part keeps the run's own:
  // Jobs\Field01\X.EXP is reported as jobs/field01/X.EXP. The created file is likewise
  // jobs/NEW.SCN, even though jobs/new.scn was there before the run.
  const Case cases[] = {
      {{},
       "import,Jobs\\Field01\\X.EXP,5",
       nothing,
       place + "3: import: jobs/field01/X.EXP: no such file\n"},
      {{},
       "",
       [](MemoryFileSystem& fs) { fs.LimitSize("jobs/field01/FIELD01.RPT", 10); },
       place + "4: end of run: jobs/field01/FIELD01.RPT: disk full\n"},
      {{"--verbose"},
       "save",
       nothing,
       Summary(kNoChanges, "created jobs/NEW.SCN (" + std::to_string(Source().size()) + " bytes)",
               "jobs/field01/FIELD01.DAT")},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("jobs/field.scn", Source());
    fs.AddFile("jobs/new.scn", "an earlier created file");
    fs.AddFile("jobs/field01/FIELD01.DAT",
               CommandFile({"input,JOBS\\FIELD.SCN,output,JOBS\\NEW.SCN", "report", c.items}));
    c.setUp(fs);
    std::vector<std::string_view> args = c.options;
    args.push_back("jobs/field01/field01");
    ScriptedConsole console;
    Platform platform{console, fs};
    // The status is not looked at, because the cases differ in it: two stop and one finishes.
    RunVek(platform, std::span<const std::string_view>(args));
    EXPECT_EQ(console.errors, c.errors);
    EXPECT_THAT(console.output,
                HasSubstr(" Attempting to open JOBS/FIELD01/FIELD01.DAT (DAT file)"));
    EXPECT_THAT(console.output,
                HasSubstr(" Attempting to open JOBS/FIELD01/FIELD01.RPT (report file)"));
  }
}

// Standard error and standard output in one stream, as "2>&1" joins them.
class JoinedConsole : public ScriptedConsole {
 public:
  // The base call keeps errors filled as usual. The brackets mark where the piece begins and ends
  // within the console text, so a notice that had not ended its line would show up as text right
  // before the bracket.
  void WriteError(std::string_view line) override {
    ScriptedConsole::WriteError(line);
    output += "[" + std::string(line) + "]";
  }
};

TEST(StopDiagnosticTest, WrittenAfterTheStopNoticeAtTheStartOfALine) {
  MemoryFileSystem fs;
  JoinedConsole console;
  const RunResult r = RunText(fs, Job({"import", "X.EXP", "5"}), {}, &console);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.console, ::testing::EndsWith(" Attempting to open X.EXP (Export file)\r\n\r\n"
                                             "File not found at Ref: 6 (import)\r\n"
                                             "[vek: JOBS.DAT:6: import: X.EXP: no such file]"));
}

TEST(StrictTest, EverySkipOrRefusalLeavesTheRunDoneInPart) {
  struct Case {
    std::vector<std::string_view> items;
    std::string error;
  };
  const Case cases[] = {
      {{"setrange", "5", "9", "100"},
       "vek: JOBS.DAT:6: setrange: class 5 has no element 9 (instruction skipped)"},
      {{"delete", "12", "1"}, "vek: JOBS.DAT:6: delete: no element class 12 (instruction skipped)"},
      {{"find", "number", "1", "poly"},
       "vek: JOBS.DAT:9: poly: element 1 of class 2 was altered before (instruction skipped)"},
      {{"delete", "4", "1", "setrange", "4", "1", "100"},
       "vek: JOBS.DAT:9: setrange: element 1 of class 4 too short: 0 bytes, 9 needed "
       "(instruction skipped)"},
      {{"report"}, "vek: JOBS.DAT:6: report: report already done (instruction skipped)"},
      {{"find", "color", "7", "color", "300", "4", "8", "line"},
       "vek: JOBS.DAT:13: line: element 1 of class 5: value 300 is over 255 or under 0 "
       "(instruction skipped)"},
      {{"setrange", "5", "1", "40000"},
       "vek: JOBS.DAT:6: setrange: element 1 of class 5: value 40000 is over 32767 or under "
       "-32768 (instruction skipped)"},
      {{"rwyne", "300", "atis"},
       "vek: JOBS.DAT:8: atis: value 300 is over 255 or under 0 (instruction skipped)"},
      {{"freq", "1-5.00", "com"},
       "vek: JOBS.DAT:8: com: value -5 is over 99 or under 0 (instruction skipped)"},
  };
  for (const Case& c : cases) {
    // Same layout as Job, which takes an initializer list and so cannot be given the vector of a
    // case.
    std::string text = "input\r\nA.SCN\r\noutput\r\nB.SCN\r\nreport\r\n";
    for (std::string_view item : c.items) text += std::string(item) + "\r\n";
    text += "END\r\n";
    // Each run gets a file system of its own, so that the second does not find the report of the
    // first.
    MemoryFileSystem plainFs;
    const RunResult plain = RunText(plainFs, text);
    MemoryFileSystem strictFs;
    const RunResult strict = RunText(strictFs, text, {"--strict"});
    // Without --strict the same skip leaves status 0 and an empty standard error; the option
    // changes what a script learns, not what the run does.
    EXPECT_EQ(plain.status, 0) << c.error;
    EXPECT_EQ(plain.errors, "") << c.error;
    EXPECT_EQ(strict.status, 3) << c.error;
    EXPECT_EQ(strict.errors, c.error + "\n") << strict.console;
    // The console and the report are the same either way.
    EXPECT_EQ(strict.console, plain.console) << c.error;
    EXPECT_EQ(strictFs.FileText("JOBS.RPT"), plainFs.FileText("JOBS.RPT")) << c.error;
  }
}

TEST(StrictTest, AValueRefusedForEachElementNamesIt) {
  MemoryFileSystem fs;
  fs.AddFile("A.SCN",
             SceneryBuilder().Line(7, {{0, 0}, {9, 0}}, {}).Line(7, {{0, 0}, {0, 9}}, {}).Build());
  fs.AddFile("JOBS.DAT", CommandFile({"input,A.SCN,output,B.SCN,report", "find,color,7",
                                      "color,12,4,256", "line"}));
  const RunResult r = RunArguments(fs, {"--strict", "JOBS"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.errors,
            "vek: JOBS.DAT:4: line: element 1 of class 5: value 256 is over 255 or under 0 "
            "(instruction skipped)\n"
            "vek: JOBS.DAT:4: line: element 2 of class 5: value 256 is over 255 or under 0 "
            "(instruction skipped)\n");
}

TEST(StrictTest, SilentRefusalsAndSuccessesStayDone) {
  // A map row outside 0 to 15 and a heading whose byte would not fit change nothing, silently.
  MemoryFileSystem fs;
  // After the two silent refusals come a setrange within bounds and a save, which must not count
  // as skips either. A skip that did count would turn the status into 3.
  const RunResult r = RunText(
      fs, Job({"map", "16", "1", "1", "heading", "-400", "setrange", "5", "1", "100", "save"}),
      {"--strict"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.errors, "");
}

TEST(StrictTest, AStopStillWinsOverAPartialRun) {
  MemoryFileSystem fs;
  const RunResult r = RunText(fs, Job({"delete", "12", "1", "import", "X.EXP", "5"}), {"--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "vek: JOBS.DAT:6: delete: no element class 12 (instruction skipped)\n"
            "vek: JOBS.DAT:9: import: X.EXP: no such file\n");
}

// The leading space belongs to the text, and no line end follows, so the answer or the run's own y
// comes right behind the question mark.
constexpr char kQuestion[] = " You are about to delete some elements.  Proceed? (Y/N)";

TEST(SaveQuestionTest, AnsweredByYesByTheUserOrNotAtAll) {
  struct Case {
    std::string what;
    std::vector<std::string_view> options;
    std::deque<std::string> answers;
    int status;
    std::string afterQuestion;  // the console after the question, up to the next line
    bool created;
    size_t unread;  // answers left unread
    std::string errors;
  };
  const std::string declined =
      "vek: JOBS.DAT:9: save: the deletions were not confirmed at the save question\n";
  const Case cases[] = {
      {"--yes reads nothing", {"--yes"}, {"n"}, 0, "y\r\n Attempting to open B.SCN", true, 1, ""},
      {"typed y", {}, {"y"}, 0, "\r\n Attempting to open B.SCN", true, 0, ""},
      {"typed n", {}, {"n"}, 3, "\r\n SAVE aborted by user\r\n", false, 0, declined},
      {"end of input", {}, {}, 3, "\r\n SAVE aborted by user\r\n", false, 0, declined},
      {"end of input, strict",
       {"--strict"},
       {},
       3,
       "\r\n SAVE aborted by user\r\n",
       false,
       0,
       declined},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    ScriptedConsole console;
    console.answers = c.answers;
    std::vector<std::string_view> args = c.options;
    args.push_back("JOBS");
    fs.AddFile("A.SCN", Source());
    fs.AddFile("JOBS.DAT", Job({"delete", "4", "1", "save"}));
    Platform platform{console, fs};
    const int status = RunVek(platform, std::span<const std::string_view>(args));
    EXPECT_EQ(status, c.status) << c.what;
    // The bell and the empty line before the question are part of what is checked, together with
    // the first text behind it.
    EXPECT_THAT(console.output, HasSubstr(std::string("\a\r\n\r\n") + kQuestion + c.afterQuestion))
        << c.what;
    EXPECT_EQ(fs.Exists("B.SCN"), c.created) << c.what;
    EXPECT_EQ(console.answers.size(), c.unread) << c.what;
    EXPECT_EQ(console.errors, c.errors) << c.what;
  }
}

TEST(SaveQuestionTest, YesWithoutDeletionsAsksNothing) {
  MemoryFileSystem fs;
  const RunResult r = RunText(fs, Job({"save"}), {"--yes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.console, ::testing::Not(HasSubstr(kQuestion)));
  // With nothing deleted the save goes ahead unasked, and the created file equals the source byte
  // for byte, the altered mark of the polygon included.
  EXPECT_EQ(fs.FileBytes("B.SCN"), Source());
}

// A script that sees a status other than 0 finds the reason on standard error, in the form of
// the other lines there.
TEST(StatusTest, EveryStatusButZeroSaysWhy) {
  const std::string declined =
      "vek: JOBS.DAT:9: save: the deletions were not confirmed at the save question\n";
  std::string items500;
  for (int i = 0; i < 500; ++i) items500 += "center\r\n";
  struct Case {
    std::string what;
    std::vector<std::string_view> options;
    std::string text;
    std::deque<std::string> answers;
    int status;
    std::string errors;  // the whole of standard error; for --verbose its first line
  };
  // The three ways to decline end alike: a typed n, the end of input, and a typed n under --strict
  // give status 3 and one and the same line. That line is written without any option, unlike the
  // message of a skipped instruction, which needs --strict.
  const Case cases[] = {
      {"done", {}, Job({"save"}), {}, 0, ""},
      {"stopped",
       {},
       Job({"import", "X.EXP", "5"}),
       {},
       1,
       "vek: JOBS.DAT:6: import: X.EXP: no such file\n"},
      {"declined", {}, Job({"delete", "4", "1", "save"}), {"n"}, 3, declined},
      {"end of input", {}, Job({"delete", "4", "1", "save"}), {}, 3, declined},
      {"declined, strict", {"--strict"}, Job({"delete", "4", "1", "save"}), {}, 3, declined},
      {"declined, verbose", {"--verbose"}, Job({"delete", "4", "1", "save"}), {}, 3, declined},
      {"more than 499 items",
       {},
       items500 + "END\r\n",
       {},
       3,
       "vek: JOBS.DAT:500: more than 499 items before END; no instruction was carried out\n"},
      {"strict skip",
       {"--strict"},
       Job({"delete", "12", "1"}),
       {},
       3,
       "vek: JOBS.DAT:6: delete: no element class 12 (instruction skipped)\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    ScriptedConsole console;
    console.answers = c.answers;
    const RunResult r = RunText(fs, c.text, c.options, &console);
    EXPECT_EQ(r.status, c.status) << c.what;
    const std::string& errors = r.errors;
    // With --verbose the summary follows the reason, so just the first line, with its line end, is
    // compared in full, and the summary's last line is checked on its own.
    if (c.options == std::vector<std::string_view>{"--verbose"}) {
      EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.errors) << c.what;
      // Said once: the summary's last line does not say it again.
      EXPECT_EQ(errors.find(kSaveNotConfirmed), errors.rfind(kSaveNotConfirmed)) << errors;
      EXPECT_THAT(errors, ::testing::EndsWith("vek: JOBS.DAT: no created file written\n"));
    } else {
      EXPECT_EQ(errors, c.errors) << c.what;
    }
  }
}

TEST(VerboseTest, SummaryOfEachClassAndTheCreatedFile) {
  MemoryFileSystem fs;
  const Bytes source = Source();
  const RunResult r =
      RunText(fs, Job({"delete", "4",     "1", "setrange", "5",      "1",     "100",
                       "export", "E.BIN", "5", "1",        "import", "E.BIN", "5",
                       "import", "E.BIN", "5", "delete",   "5",      "3",     "save"}),
              {"--verbose", "--yes"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<std::string> classes = kNoChanges;
  classes[3] = "road: 0 changed, 0 added, 1 deleted";
  // Line 3 was added and deleted again: nothing of it reaches the created file.
  classes[4] = "line: 1 changed, 1 added, 0 deleted";
  // The created file lacks the road and has one line more than the source. Setting the range does
  // not alter a record's length, so the size of the source's own line serves for the imported
  // copy.
  const size_t size =
      source.size() - Record(source, kRoadClass, 1).size() + Record(source, kLineClass, 1).size();
  ASSERT_EQ(fs.FileBytes("B.SCN").size(), size);
  EXPECT_EQ(r.errors, Summary(classes, "created B.SCN (" + std::to_string(size) + " bytes)"));
}

TEST(VerboseTest, WhyNoCreatedFileWasWritten) {
  struct Case {
    std::string text;
    std::string last;
    int status;
  };
  // An empty last text stands for the line about a created file. In that case the save is done
  // before 70000 stops the run, so the status is 1 and yet B.SCN is reported. With the order
  // turned round the stop comes first, and the summary gives it as the reason.
  const Case cases[] = {
      {Job({}), "no created file written: no save instruction was carried out", 0},
      // The save's own line says why, once (see EveryStatusButZeroSaysWhy).
      {Job({"delete", "4", "1", "save"}), "no created file written", 3},
      {Job({"save", "delete", "70000", "1"}), "", 1},
      {Job({"delete", "70000", "1", "save"}), "no created file written: the run stopped", 1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    const RunResult r = RunText(fs, c.text, {"--verbose"});
    EXPECT_EQ(r.status, c.status) << c.text;
    const std::vector<std::string> lines = r.ErrorLines();
    ASSERT_FALSE(lines.empty()) << c.text;
    const std::string last =
        c.last.empty() ? "created B.SCN (" + std::to_string(Source().size()) + " bytes)" : c.last;
    EXPECT_EQ(lines.back(), "vek: JOBS.DAT: " + last) << c.text;
  }
}

// A console that cannot be written is said once on standard error, in the form of the other
// lines: with the command file where a run was at work, after the stop's own line where it
// stopped.
TEST(ConsoleLostTest, OneLineInTheFormOfTheOthers) {
  const std::string lost = "the console output could not be written; the run went on without it";
  struct Case {
    std::vector<std::string_view> args;
    std::string text;
    std::string errors;
  };
  // The line about the console comes last, after the stop's own line and after the summary. It
  // names the command file where a run was under way; with --help or no argument there is none to
  // name, so the message follows the program name directly.
  const Case cases[] = {
      {{"JOBS"}, Job({"save"}), "vek: JOBS.DAT: " + lost + "\n"},
      {{"--verbose", "JOBS"},
       Job({"save"}),
       Summary(kNoChanges, "created B.SCN (" + std::to_string(Source().size()) + " bytes)") +
           "vek: JOBS.DAT: " + lost + "\n"},
      {{"JOBS"},
       Job({"import", "X.EXP", "5"}),
       "vek: JOBS.DAT:6: import: X.EXP: no such file\nvek: JOBS.DAT: " + lost + "\n"},
      {{"--help"}, "", "vek: " + lost + "\n"},
      {{}, "", "vek: no command file was named\nTry 'vek --help'.\nvek: " + lost + "\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("A.SCN", Source());
    fs.AddFile("JOBS.DAT", c.text);
    ScriptedConsole console;
    // Output fails from the first write on, while standard error still works and can carry the
    // message.
    console.outputFails = true;
    Platform platform{console, fs};
    // A lost console gives status 1 in each case, even for the plain save that would otherwise end
    // with 0, so a script can tell that the output it holds is not whole.
    EXPECT_EQ(RunVek(platform, std::span<const std::string_view>(c.args)), 1) << c.errors;
    EXPECT_EQ(console.errors, c.errors);
  }
}

}  // namespace
}  // namespace vek
