/*
 * Checks how the words of a command line become a command file name, a set of options and an exit
 * status. CommandFileName, CommandWord and ParseCommandLine are called directly for the naming and
 * parsing rules, while RunVek is driven whole with a scripted console and an in-memory file
 * system. In these cases status 0 means the command file ran or a help or version text was shown,
 * 1 that the file was not found, and 2 a usage error. Usage errors must be found before a file is
 * opened or written.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/program.h"
#include "driver/run_vek.h"
#include "driver/usage.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::kEndLines;
using testing::RunArguments;
using testing::RunResult;
using testing::StartLines;

// The whole path is put in upper case, and both slash and backslash separate its parts. The cut is
// at the first dot of the last part, so a.b.c gives A.DAT and .hidden, which has nothing before
// its dot, gives .DAT. Dots in directory names such as my.proj stay.
TEST(CommandFileNameTest, ExtensionCutFromTheLastPathPartOnly) {
  struct Case {
    const char* word;
    const char* fileName;
  };
  const Case cases[] = {
      {"jobs", "JOBS.DAT"},
      {"jobs.txt", "JOBS.DAT"},
      {"a.b.c", "A.DAT"},
      {"./task", "./TASK.DAT"},
      {"../w.d/task", "../W.D/TASK.DAT"},
      {"projects/my.proj/task", "PROJECTS/MY.PROJ/TASK.DAT"},
      {"projects/my.proj/task.old.dat", "PROJECTS/MY.PROJ/TASK.DAT"},
      {"..\\JOBS", "..\\JOBS.DAT"},
      {"C:\\WORK.D\\Jobs.Dat", "C:\\WORK.D\\JOBS.DAT"},
      {"dir/.hidden", "DIR/.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandFileName(c.word), c.fileName) << c.word;
  // CommandWord follows the same rules but leaves the extension off.
  EXPECT_EQ(CommandWord("../w.d/task.txt"), "../W.D/TASK");
}

// Goes to standard output when no command file is named, while the error line and the hint go to
// standard error.
const std::string kNoArgument = "         requires a command line argument.\r\n\r\n";
// Follows the error line for each command line refused with status 2.
constexpr char kHint[] = "Try 'vek --help'.";

// A command line's words in; the command file looked for (or what standard output shows
// instead), the status and the first line on standard error out.
TEST(CommandLineTest, WordsInFileLookedForStatusAndFirstErrorLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string fileName;  // the command file run; empty when none is opened
    std::string console;   // standard output when no command file is opened
    int status;
    std::string firstError;
  };
  const std::string help(HelpText());
  const std::string version = VersionText("vek");
  // An argument can hold several words: "jobs -x" is split at the blank, so -x counts as an option
  // after the name. Options are still checked once help is asked for, so --help with -x is an
  // error. An empty argument names no file, and an empty value for --depfile counts as missing.
  // After "--" a word may start with a dash and still be a name.
  const Case cases[] = {
      {{"JOBS"}, "JOBS.DAT", "", 0, ""},
      {{"jobs.txt", "second"}, "JOBS.DAT", "", 0, ""},
      {{"./task"}, "./TASK.DAT", "", 0, ""},
      {{"../w.d/task"}, "../W.D/TASK.DAT", "", 0, ""},
      {{"projects/my.proj/task"}, "PROJECTS/MY.PROJ/TASK.DAT", "", 0, ""},
      {{"--yes", "--strict", "JOBS"}, "JOBS.DAT", "", 0, ""},
      {{"--", "-odd"}, "-ODD.DAT", "", 0, ""},
      {{"--yes", "--", "JOBS", "later"}, "JOBS.DAT", "", 0, ""},
      // A blank before the dashes makes the argument a name, not an option.
      {{" --help"}, "--HELP.DAT", "", 1, "vek: --HELP.DAT: no such file"},
      {{"jobs -x"}, "", "", 2, "vek: '-x' after the command file's name; options go before it"},
      {{"JOBS", "--check"},
       "",
       "",
       2,
       "vek: '--check' after the command file's name; options go before it"},
      {{"JOBS", "-x"}, "", "", 2, "vek: '-x' after the command file's name; options go before it"},
      {{"JOBS", "--help"},
       "",
       "",
       2,
       "vek: '--help' after the command file's name; options go before it"},
      {{"-x", "JOBS"}, "", "", 2, "vek: unknown option '-x'"},
      {{"--frobnicate"}, "", "", 2, "vek: unknown option '--frobnicate'"},
      {{"--YES", "JOBS"}, "", "", 2, "vek: unknown option '--YES'"},
      {{"--help.dat"}, "", "", 2, "vek: unknown option '--help.dat'"},
      {{"-"}, "", "", 2, "vek: unknown option '-'"},
      {{"--help", "-x"}, "", "", 2, "vek: unknown option '-x'"},
      {{"--check"}, "", "", 2, "vek: --check needs the name of a command file"},
      {{"--depfile", "JOBS.d", "--deptarget", "all", "JOBS"}, "JOBS.DAT", "", 0, ""},
      // The value is the next argument, whatever it holds.
      {{"--depfile", "--yes", "JOBS"}, "JOBS.DAT", "", 0, ""},
      {{"JOBS", "--depfile"},
       "",
       "",
       2,
       "vek: '--depfile' after the command file's name; options go before it"},
      {{"--depfile"}, "", "", 2, "vek: --depfile needs a file name"},
      {{"--depfile", "", "JOBS"}, "", "", 2, "vek: --depfile needs a file name"},
      {{"--depfile", "JOBS.d", "--deptarget"}, "", "", 2, "vek: --deptarget needs a target name"},
      {{"--deptarget", "all", "JOBS"}, "", "", 2, "vek: --deptarget needs --depfile"},
      {{"--depfile", "JOBS.d", "--check", "JOBS"},
       "",
       "",
       2,
       "vek: --depfile does not go with --check"},
      {{"--help", "--depfile", "JOBS.d"}, "", "", 2, "vek: --depfile does not go with --help"},
      {{"--depfile", "JOBS.d", "-V"}, "", "", 2, "vek: --depfile does not go with --version"},
      {{}, "", kNoArgument, 2, "vek: no command file was named"},
      {{"--"}, "", kNoArgument, 2, "vek: no command file was named"},
      {{"--verbose", ""}, "", kNoArgument, 2, "vek: no command file was named"},
      {{"--help"}, "", help, 0, ""},
      {{"-h"}, "", help, 0, ""},
      {{"--help", "JOBS"}, "", help, 0, ""},
      {{"--yes", "-h"}, "", help, 0, ""},
      {{"--version"}, "", version, 0, ""},
      {{"-V"}, "", version, 0, ""},
      {{"--version", "--help"}, "", version, 0, ""},
  };
  for (const Case& c : cases) {
    std::string what;
    // Brackets keep empty arguments and inner blanks visible in a failure message.
    for (std::string_view a : c.args) what.append("[").append(a).append("]");
    MemoryFileSystem fs;
    // Each file holds just END, so a run that finds its file ends at once with status 0.
    // --HELP.DAT is left out on purpose, which gives that case its status 1.
    for (const char* name :
         {"JOBS.DAT", "./TASK.DAT", "../W.D/TASK.DAT", "PROJECTS/MY.PROJ/TASK.DAT", "-ODD.DAT"}) {
      fs.AddFile(name, "END\r\n");
    }
    ScriptedConsole console;
    Platform platform{console, fs};
    const int status = RunVek(platform, std::span<const std::string_view>(c.args));
    EXPECT_EQ(status, c.status) << what;
    if (!c.fileName.empty()) {
      // Only the start is compared, because the lines of the run follow. StartLines contains the
      // file name, so a match proves which file was looked for.
      EXPECT_EQ(console.output.rfind(StartLines(c.fileName), 0), 0u) << what << console.output;
    } else {
      EXPECT_EQ(console.output, c.console) << what;
    }
    // With no error output find returns npos, and substr then gives the whole, empty text.
    const std::string firstError = console.errors.substr(0, console.errors.find('\n'));
    EXPECT_EQ(firstError, c.firstError) << what;
    // A usage error prints exactly two lines; for other statuses only the first line is compared.
    if (c.status == 2) {
      EXPECT_EQ(console.errors, c.firstError + "\n" + kHint + "\n") << what;
    }
  }
}

TEST(CommandLineTest, AUsageErrorOpensNoFile) {
  // In the second command line the dependency file has the command file's own name, so writing it
  // before the options are checked would destroy the commands.
  for (const auto& args :
       {std::vector<std::string_view>{"JOBS", "--check"},
        std::vector<std::string_view>{"--depfile", "JOBS.DAT", "--check", "JOBS"}}) {
    MemoryFileSystem fs;
    // Running these commands could leave an output or a report file behind, so the file list below
    // would show it if the run had started.
    fs.AddFile("JOBS.DAT", "input,A.SCN,output,B.SCN,report\r\nEND\r\n");
    ScriptedConsole console;
    Platform platform{console, fs};
    EXPECT_EQ(RunVek(platform, std::span<const std::string_view>(args)), 2);
    EXPECT_EQ(console.output, "");
    EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"JOBS.DAT"});
    EXPECT_EQ(fs.FileText("JOBS.DAT"), "input,A.SCN,output,B.SCN,report\r\nEND\r\n");
  }
}

// Looks at the result of ParseCommandLine itself, without starting a run. Fields a case does not
// set keep their RunOptions defaults, so an option that switched on another one would be noticed.
TEST(CommandLineTest, OptionsReachTheRun) {
  struct Case {
    std::vector<std::string_view> args;
    RunOptions options;
  };
  const Case cases[] = {
      {{"JOBS"}, {}},
      {{"--yes", "JOBS"}, {.yes = true}},
      {{"--strict", "--verbose", "JOBS"}, {.strict = true, .verbose = true}},
      {{"--yes", "--strict", "--verbose", "--", "JOBS"},
       {.yes = true, .strict = true, .verbose = true}},
  };
  for (const Case& c : cases) {
    const Invocation invocation = ParseCommandLine(c.args);
    EXPECT_EQ(invocation.request, Invocation::Request::kRun);
    EXPECT_EQ(invocation.options.yes, c.options.yes);
    EXPECT_EQ(invocation.options.strict, c.options.strict);
    EXPECT_EQ(invocation.options.verbose, c.options.verbose);
    // The parser keeps the word without an extension; .DAT is added when the file name is formed.
    EXPECT_EQ(invocation.commandFile, "JOBS");
  }
}

}  // namespace
}  // namespace vek
