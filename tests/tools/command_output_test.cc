// vek-map and vek-dump as programs: what their commands collect reaches the console, and output
// that cannot be written fails them.
#include "tools/command_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "driver/run_vek.h"
#include "testkit/builder.h"
#include "testkit/memory_platform.h"
#include "tools/dump_command.h"
#include "tools/map.h"

namespace vek {
namespace {

// Each case runs a program entry on a fresh file system that holds A.SCN alone, then compares
// status, output and errors. Messages go to the errors and leave the output empty. A console that
// cannot take output fails even --version, which otherwise ends with 0.
TEST(ToolProgramTest, OutputToTheConsoleMessagesALineEach) {
  struct Case {
    const char* what;
    ProgramEntry entry;
    std::vector<std::string_view> args;
    bool outputFails;
    int status;
    std::string output;
    std::string errors;
  };
  // A usage error gives 2, a failed run 1. Where the command and its output both fail, the
  // command's own message comes first.
  const Case cases[] = {
      {"map usage error",
       RunVekMap,
       {"-x"},
       false,
       2,
       "",
       "vek-map: unknown option '-x'\nTry 'vek-map --help'.\n"},
      {"dump of a missing file",
       RunVekDump,
       {"NONE.SCN"},
       false,
       1,
       "",
       "vek-dump: NONE.SCN: no such file\n"},
      {"map written, said on a closed pipe",
       RunVekMap,
       {"A.SCN"},
       true,
       1,
       "",
       "vek-map: standard output: cannot be written\n"},
      {"version on a closed pipe",
       RunVekDump,
       {"--version"},
       true,
       1,
       "",
       "vek-dump: standard output: cannot be written\n"},
      {"failure on a closed pipe",
       RunVekMap,
       {"NONE.SCN"},
       true,
       1,
       "",
       "vek-map: NONE.SCN: no such file\nvek-map: standard output: cannot be written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddFile("A.SCN", SceneryBuilder().Road().Build());
    ScriptedConsole console;
    console.outputFails = c.outputFails;
    Platform platform{console, fs};
    EXPECT_EQ(c.entry(platform, c.args), c.status);
    EXPECT_EQ(console.output, c.output);
    EXPECT_EQ(console.errors, c.errors);
  }
}

// One --version for every program: its name and the version, then the copyright and licence.
TEST(ToolProgramTest, EveryProgramShowsItsNameTheVersionAndTheLicence) {
  const std::string licence =
      "Copyright (c) 2026 The VEK authors\n"
      "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n";
  // A lambda without captures brings RunVek to the same two parameters as the other entries, so
  // that one loop can run the three programs.
  const ProgramEntry vek = [](Platform& platform, std::span<const std::string_view> args) {
    return RunVek(platform, args);
  };
  const std::pair<ProgramEntry, std::string> programs[] = {
      {vek, "vek"}, {RunVekMap, "vek-map"}, {RunVekDump, "vek-dump"}};
  for (const auto& [entry, name] : programs) {
    for (const std::string_view option : {"--version", "-V"}) {
      MemoryFileSystem fs;
      ScriptedConsole console;
      Platform platform{console, fs};
      // The span of one argument points at the loop variable, which outlives the call.
      EXPECT_EQ(entry(platform, std::span<const std::string_view>(&option, 1)), 0) << name;
      // The name at the front changes with the program; the rest must be the same text for the
      // three.
      EXPECT_EQ(console.output, name + " (VEK) 02\n" + licence);
      EXPECT_EQ(console.errors, "");
    }
  }
}

// A signal that asked vek-map to end, seen through the console as vek and vek-dump see it.
TEST(ToolProgramTest, MapAsksTheConsoleWhetherASignalCame) {
  MemoryFileSystem fs;
  fs.AddFile("A.SCN", SceneryBuilder().Road().Build());
  ScriptedConsole console;
  // Set before the run begins. The source is present, so the status 1 comes from the signal and
  // not from a missing file; the message names the output, A.svg, which must not exist afterwards.
  console.interrupted = true;
  Platform platform{console, fs};
  const std::string_view args[] = {"A.SCN"};
  EXPECT_EQ(RunVekMap(platform, args), 1);
  EXPECT_EQ(console.errors, "vek-map: A.svg: interrupted by a signal\n");
  EXPECT_FALSE(fs.Exists("A.svg"));
}

}  // namespace
}  // namespace vek
