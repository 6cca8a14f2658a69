// The dependency file of a run: make's format, what counts as a target and a prerequisite, and
// what becomes of the file when the run cannot finish it.
#include "driver/depfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::CommandFile;
using testing::RunArguments;
using testing::RunResult;

TEST(MakeEscapedTest, AsGccWritesNames) {
  // The right-hand sides are what gcc -MD writes for these file names.
  const std::pair<const char*, const char*> cases[] = {
      {"d ir/a b.h", "d\\ ir/a\\ b.h"},
      {"tab\there", "tab\\\there"},
      {"h#x.h", "h\\#x.h"},
      {"d$x.h", "d$$x.h"},
      {"b\\s.h", "b\\s.h"},
      {"c:o.h", "c:o.h"},
      {"p%q.h", "p%q.h"},
      {"e\\ f.h", "e\\\\\\ f.h"},
      {"g\\\\ h.h", "g\\\\\\\\\\ h.h"},
      {"\\#", "\\\\#"},
  };
  for (const auto& [name, escaped] : cases) EXPECT_EQ(MakeEscaped(name), escaped) << name;
}

TEST(DependencyRulesTest, TargetsThenOnePrerequisiteALineThenAnEmptyRuleForEach) {
  EXPECT_EQ(DependencyRules({"A.RPT", "NEW FIELD.SCN"}, {"/j/A.DAT", "/j/$1.SCN"}),
            "A.RPT NEW\\ FIELD.SCN: \\\n"
            "  /j/A.DAT \\\n"
            "  /j/$$1.SCN\n"
            "\n/j/A.DAT:\n"
            "\n/j/$$1.SCN:\n");
  EXPECT_EQ(DependencyRules({"A.RPT"}, {}), "A.RPT:\n");
}

class DepfileTest : public ::testing::Test {
 protected:
  DepfileTest() {
    fs.workingDirectory = "/home/d/jobs/a";
    fs.AddFile("A.SCN", SceneryBuilder().Line(7, {{0, 0}, {9, 0}}, {}).Road().Build());
  }
  const RunResult& Run(std::string_view commandFile, std::initializer_list<std::string_view> args,
                       ScriptedConsole* console = nullptr) {
    fs.AddFile("JOBS.DAT", commandFile);
    result = RunArguments(fs, args, console);
    return result;
  }
  static std::string Job(std::initializer_list<std::string_view> items) {
    std::vector<std::string_view> all = {"input,A.SCN,output,B.SCN,report"};
    all.insert(all.end(), items.begin(), items.end());
    std::string text;
    for (std::string_view item : all) text += std::string(item) + "\r\n";
    return text + "END\r\n";
  }

  MemoryFileSystem fs;
  RunResult result;
};

TEST_F(DepfileTest, WrittenFilesAreTargetsAndReadFilesAbsolutePrerequisites) {
  fs.AddFile("../../FIELD.SCN", SceneryBuilder().Line(7, {{0, 0}, {9, 0}}, {}).Build());
  fs.AddFile("my lib/HANGAR.LIB", LibraryObject(ElementRecord(kBuildingClass, {}), {}));
  // The export is read back: the run's own work, a target only.
  Run(CommandFile({"input,..\\..\\field.scn,output,NEW.SCN,report", "libdir,my lib",
                   "library,hangar.lib", "export,E#1.EXP,5,1", "import,E#1.EXP,5", "save"}),
      {"--depfile", "a.d", "JOBS"});
  ASSERT_EQ(result.status, 0) << result.errors << result.console;
  EXPECT_EQ(fs.FileText("a.d"),
            "JOBS.RPT E\\#1.EXP NEW.SCN: \\\n"
            "  /home/d/jobs/a/JOBS.DAT \\\n"
            "  /home/d/FIELD.SCN \\\n"
            "  /home/d/jobs/a/my\\ lib/HANGAR.LIB\n"
            "\n/home/d/jobs/a/JOBS.DAT:\n"
            "\n/home/d/FIELD.SCN:\n"
            "\n/home/d/jobs/a/my\\ lib/HANGAR.LIB:\n");
  EXPECT_EQ(result.errors, "");
}

TEST_F(DepfileTest, TargetsAsTheBuildFileSpellsThem) {
  fs.AddFile("jobs/a/JOBS.DAT", Job({}));
  fs.workingDirectory = "/home/d";
  Run(Job({}), {"--deptarget", "jobs/a/JOBS.RPT", "--depfile", "jobs/a/a.d", "--deptarget",
                "all of it", "jobs/a/jobs"});
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(fs.FileText("jobs/a/a.d"),
            "jobs/a/JOBS.RPT all\\ of\\ it: \\\n"
            "  /home/d/jobs/a/JOBS.DAT \\\n"
            "  /home/d/A.SCN\n"
            "\n/home/d/jobs/a/JOBS.DAT:\n"
            "\n/home/d/A.SCN:\n");
}

// Without --deptarget the targets are the files as they are on disk, relative to the working
// directory: the report also when the run did not get as far as writing it.
TEST_F(DepfileTest, TheReportIsAlwaysATarget) {
  std::string items;
  for (int i = 0; i < 500; ++i) items += "center\r\n";
  fs.AddFile("jobs.rpt", "an earlier report");
  const std::pair<std::string, int> cases[] = {
      {Job({}), 0},
      {items + "END\r\n", 3},
  };
  for (const auto& [text, status] : cases) {
    Run(text, {"--depfile", "A.d", "JOBS"});
    EXPECT_EQ(result.status, status);
    EXPECT_THAT(fs.FileText("A.d"), ::testing::StartsWith("jobs.rpt: \\\n"));
  }
}

TEST_F(DepfileTest, WrittenWheneverTheRunReachesItsEnd) {
  const std::string rule =
      "JOBS.RPT: \\\n"
      "  /home/d/jobs/a/JOBS.DAT \\\n"
      "  /home/d/jobs/a/A.SCN\n"
      "\n/home/d/jobs/a/JOBS.DAT:\n"
      "\n/home/d/jobs/a/A.SCN:\n";
  // The save question gets no answer: done in part.
  Run(Job({"delete,4,1", "save"}), {"--depfile", "A.d", "JOBS"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(fs.FileText("A.d"), rule);
  // A console that cannot be written.
  ScriptedConsole lost;
  lost.outputFails = true;
  Run(Job({}), {"--depfile", "B.d", "JOBS"}, &lost);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(fs.FileText("B.d"), rule);
}

TEST_F(DepfileTest, AStopLeavesNoDependencyFile) {
  for (const char* name : {"A.d", "gone/A.d"}) {
    fs.AddFile("A.d", "JOBS.RPT: /home/d/jobs/a/JOBS.DAT\n");
    Run(Job({"import,X.EXP,5"}), {"--depfile", name, "JOBS"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "vek: JOBS.DAT:2: import: X.EXP: no such file\n");
    EXPECT_EQ(fs.Exists("A.d"), std::string(name) != "A.d");
  }
  // Nor does a command file that cannot be read.
  fs.AddFile("A.d", "JOBS.RPT: /home/d/jobs/a/JOBS.DAT\n");
  result = RunArguments(fs, {"--depfile", "A.d", "OTHER"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs.Exists("A.d"));
}

// A name the run reads or writes, under any of its names, never becomes the dependency file.
TEST_F(DepfileTest, NeverAFileTheRunReadsOrWrites) {
  fs.AddLink("A.SCN", "LINK.SCN");
  const std::string created =
      "vek: JOBS.DAT: B.SCN: a file the run reads or writes; no dependency file was written\n";
  const std::pair<const char*, std::string> cases[] = {
      {"a.scn",
       "vek: JOBS.DAT: A.SCN: a file the run reads or writes; no dependency file was "
       "written\n"},
      {"LINK.SCN",
       "vek: JOBS.DAT: LINK.SCN: the same file as A.SCN, which the run reads or "
       "writes; no dependency file was written\n"},
      {"JOBS.DAT",
       "vek: JOBS.DAT: JOBS.DAT: a file the run reads or writes; no dependency file "
       "was written\n"},
      {"vek.xxx",
       "vek: JOBS.DAT: vek.xxx: a file the run reads or writes; no dependency file "
       "was written\n"},
      {"B.SCN", created},
  };
  const MemoryFileSystem::Bytes source = fs.FileBytes("A.SCN");
  for (const auto& [name, errors] : cases) {
    Run(Job({"save"}), {"--depfile", name, "JOBS"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.errors, errors);
    // The run did its work all the same; the files keep what it gave them.
    EXPECT_EQ(fs.FileBytes("A.SCN"), source) << name;
    EXPECT_EQ(fs.FileBytes("B.SCN"), source) << name;
  }
  // Nor is a file the run read removed after a stop.
  Run(Job({"import,X.EXP,5"}), {"--depfile", "A.SCN", "JOBS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(fs.FileBytes("A.SCN"), source);
}

TEST_F(DepfileTest, WhatCannotBeWrittenLeavesNoFile) {
  fs.AddFile("A.d", "JOBS.RPT: /home/d/jobs/a/JOBS.DAT\n");
  fs.LimitSize("A.d", 10);
  Run(Job({}), {"--depfile", "A.d", "JOBS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "vek: JOBS.DAT: A.d: disk full\n");
  EXPECT_FALSE(fs.Exists("A.d"));

  fs.AddFile("A.d", "JOBS.RPT: /home/d/jobs/a/JOBS.DAT\n");
  Run("input,A.SCN,output,\"B\r\nC.SCN\",report,save\r\nEND\r\n", {"--depfile", "A.d", "JOBS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors,
            "vek: JOBS.DAT: A.d: a file name with a line end cannot stand in a dependency file; no "
            "dependency file was written\n");
  EXPECT_FALSE(fs.Exists("A.d"));
}

}  // namespace
}  // namespace vek
