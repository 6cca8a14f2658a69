// vek-dump as a command: arguments, files, standard input and output, and what it says.
#include "tools/dump_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/builder.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;

// The help text starts with this, and a usage error repeats it after its message.
constexpr std::string_view kUsage =
    "Usage: vek-dump [--offsets] SCENERY\n"
    "       vek-dump --json SCENERY\n"
    "       vek-dump --assemble TEXT OUTPUT\n";

struct Outcome {
  int status = 0;
  std::string out;
  std::string errors;
};

// GoogleTest builds a new fixture for each test, so tests share no files. Within a test the runs
// share fs and console: a file written by one run is there for the next, which WriteText and the
// assembly tests rely on.
struct DumpCommandTest : ::testing::Test {
  Outcome Run(std::vector<std::string_view> args) {
    Platform platform{console, fs};
    Outcome o;
    // The output is collected in the two strings, so tests read it from the outcome and not from
    // the console.
    o.status = RunDumpCommand(args, platform, o.out, o.errors);
    return o;
  }
  // The text of A.SCN, written as T.TXT.
  std::string WriteText() {
    const Outcome dumped = Run({"A.SCN"});
    EXPECT_EQ(dumped.status, 0);
    fs.AddFile("T.TXT", dumped.out);
    return dumped.out;
  }

  MemoryFileSystem fs;
  ScriptedConsole console;
  // A header of 50 bytes, a polygon of 28, a gate of 29 and nine terminators make 116 bytes, the
  // length that the JSON and one of the damage messages show.
  const Bytes scenery = SceneryBuilder().Polygon(3).Gate().Build();
  void SetUp() override { fs.AddFile("A.SCN", scenery); }
};

TEST_F(DumpCommandTest, DumpsTextAndJsonToStandardOutput) {
  const Outcome text = Run({"A.SCN"});
  EXPECT_EQ(text.status, 0);
  EXPECT_THAT(text.out, StartsWith("scenery  text of a scenery file"));
  EXPECT_THAT(text.out, HasSubstr("\n  element gate [8] #1  length 29  range 128  type 0  "));
  EXPECT_EQ(text.errors, "");
  // Header 50, chain 1's terminator at 50, the polygon at 51.
  EXPECT_THAT(Run({"--offsets", "A.SCN"}).out, HasSubstr("\n  element polygon [2] #1  at 51  "));
  EXPECT_THAT(Run({"--json", "A.SCN"}).out, HasSubstr("\n  \"fileLength\": 116,\n"));
  // "--" ends the options; the name after it is dumped as if it stood alone.
  EXPECT_EQ(Run({"--", "A.SCN"}).out, text.out);
}

TEST_F(DumpCommandTest, AssemblesFromAFileOrStandardInputWithoutLeavingOtherFiles) {
  const std::string text = WriteText();
  const Outcome fromFile = Run({"--assemble", "T.TXT", "B.SCN"});
  EXPECT_EQ(fromFile.status, 0) << fromFile.errors;
  EXPECT_EQ(fromFile.out + fromFile.errors, "");
  EXPECT_EQ(fs.FileBytes("B.SCN"), scenery);
  EXPECT_THAT(fs.FileNames(), ElementsAre("A.SCN", "B.SCN", "T.TXT"));

  // Standard input a line at a time, CR LF line ends taken off; an existing file is replaced.
  size_t at = 0;
  // Each pass queues one line without its \n and steps past it. The text has to end in \n, so that
  // at lands on its size and the loop stops.
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    console.answers.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  fs.AddFile("C.SCN", "old");
  EXPECT_EQ(Run({"--assemble", "-", "C.SCN"}).status, 0);
  EXPECT_EQ(fs.FileBytes("C.SCN"), scenery);

  // With "-" as the output the binary file comes back in out, so the string is turned into bytes
  // for the comparison.
  const Outcome toOutput = Run({"--assemble", "T.TXT", "-"});
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(Bytes(toOutput.out.begin(), toOutput.out.end()), scenery);
}

// The kind is the one the name's extension says; with another name, the one the bytes have. A
// file that is not of its kind gets a message saying what is wrong with it.
TEST_F(DumpCommandTest, TellsTheKindOfAFileByItsNameThenByItsBytes) {
  // The length word 0x0A matches the ten bytes. The library object made from it has 16: the word
  // 12, the record, one patch of three bytes, and 255.
  const Bytes record = {0x3E, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x2C, 0x01, 0x05};
  const Bytes library = LibraryObject(record, {{'N', 5}});
  Bytes farPatch = library;
  // The patch's letter is at 2 + 10 = 12, so 13 is the low byte of its word; 90 lies past the ten
  // bytes of the record.
  farPatch[13] = 90;  // the patch offset
  Bytes shortRecord = record;
  shortRecord.pop_back();
  struct Case {
    std::string name;
    Bytes bytes;
    std::string said;  // the text's first word, or the message
  };
  // A known extension decides even against the bytes: scenery named FIELD.LIB is read as a
  // library, so its size word 116 is taken for the patch table offset. LIBRARY.EXP begins with 0C,
  // its table offset 12. An empty file is an export by its bytes, but not under the name
  // EMPTY.SCN; bytes that fit no kind, as in JUNK, get the scenery message.
  const Case cases[] = {
      {"HANGAR.LIB", library, "library"},
      {"hangar.lib", library, "library"},
      {"OBJECT", library, "library"},
      {"BUILDING.EXP", record, "export"},
      {"BUILDING.X", record, "export"},
      {"DELETED.EXP", {}, "export"},
      {"EMPTY", {}, "export"},
      {"FIELD", scenery, "scenery"},
      {"EMPTY.SCN", {}, "vek-dump: EMPTY.SCN: Bad source file request...\n"},
      {"FIELD.LIB", scenery,
       "vek-dump: FIELD.LIB: damaged library object file: the patch table offset 116 is out of "
       "range\n"},
      {"FAR.LIB", farPatch,
       "vek-dump: FAR.LIB: damaged library object file: the patch offset 90 lies outside the "
       "record\n"},
      {"FAR", farPatch,
       "vek-dump: FAR: damaged library object file: the patch offset 90 lies outside the "
       "record\n"},
      {"SHORT.EXP", shortRecord,
       "vek-dump: SHORT.EXP: damaged export file: the length word says 10, the file has 9 "
       "bytes\n"},
      {"SHORT", shortRecord,
       "vek-dump: SHORT: damaged export file: the length word says 10, the file has 9 bytes\n"},
      {"LIBRARY.EXP", library,
       "vek-dump: LIBRARY.EXP: damaged export file: it begins with 0C, not 3E (\">\")\n"},
      {"JUNK", Bytes(40, 0x41), "vek-dump: JUNK: Bad source file request...\n"},
  };
  for (const Case& c : cases) {
    fs.AddFile(c.name, c.bytes);
    const Outcome o = Run({c.name});
    // The kinds are single words and the messages contain spaces, so a space tells which outcome
    // is expected.
    if (c.said.find(' ') == std::string::npos) {
      EXPECT_EQ(o.status, 0) << c.name << ": " << o.errors;
      EXPECT_THAT(o.out, StartsWith(c.said + "  text of ")) << c.name;
      // What it printed is what --assemble writes back.
      fs.AddFile("T.TXT", o.out);
      // Neither T.TXT nor AGAIN has a name that tells the kind, so the text itself has to carry
      // it.
      EXPECT_EQ(Run({"--assemble", "T.TXT", "AGAIN"}).status, 0) << c.name;
      EXPECT_EQ(fs.FileBytes("AGAIN"), c.bytes) << c.name;
    } else {
      EXPECT_EQ(o.status, 1) << c.name;
      EXPECT_EQ(o.errors, c.said);
      EXPECT_EQ(o.out, "") << c.name;
    }
  }
}

// Whatever goes wrong, the output is what it was before and no temporary file is left.
TEST_F(DumpCommandTest, FailuresNameTheFileAndLeaveTheOutputAsItWas) {
  // The byte 0x41 is the 65 of the message. Chain 1's terminator is at 50, so this byte is at
  // offset 51, which the message counts from 1 as 52.
  fs.AddFile("BAD.SCN", SceneryBuilder().Raw(2, {0x41, 5, 0, 0, 0}).Build());
  WriteText();
  fs.AddFile("BROKEN.TXT", "header\nsize auto\nchain 1\n");
  fs.AddFile("B.SCN", "old");
  struct Case {
    std::vector<std::string_view> args;
    std::vector<std::string> input;  // standard input
    std::string errors;
  };
  const Case cases[] = {
      {{"NONE.SCN"}, {}, "vek-dump: NONE.SCN: no such file\n"},
      {{"BAD.SCN"}, {}, "vek-dump: BAD.SCN: Corrupt file; cannot proceed [hcode: 65 / 52\n"},
      {{"--json", "BAD.SCN"},
       {},
       "vek-dump: BAD.SCN: Corrupt file; cannot proceed [hcode: 65 / 52\n"},
      {{"--assemble", "NONE.TXT", "B.SCN"}, {}, "vek-dump: NONE.TXT: no such file\n"},
      {{"--assemble", "BROKEN.TXT", "B.SCN"},
       {},
       "vek-dump: BROKEN.TXT:1: the header has no offset 1 line\n"},
      {{"--assemble", "-", "B.SCN"},
       {"header", "", "raw"},
       "vek-dump: (standard input):1: the header has no size line\n"},
      {{"--assemble", "T.TXT", "t.txt"},
       {},
       "vek-dump: t.txt: is the text being assembled; name another output file\n"},
      {{"--assemble", "T.TXT", "NODIR/B.SCN"}, {}, "vek-dump: NODIR/B.SCN: no such directory\n"},
  };
  for (const Case& c : cases) {
    for (const std::string& line : c.input) console.answers.push_back(line);
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 1) << c.errors;
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.out, "") << c.errors;
    EXPECT_EQ(fs.FileText("B.SCN"), "old") << c.errors;
    // The exact list of names would show a temporary file left behind, or an output created before
    // the failure.
    EXPECT_THAT(fs.FileNames(), ElementsAre("A.SCN", "B.SCN", "BAD.SCN", "BROKEN.TXT", "T.TXT"));
  }
  EXPECT_THAT(fs.FileText("T.TXT"), StartsWith("scenery  text"));

  // A write that fails part way (a full disk) leaves the old file.
  fs.LimitSize("B.SCN", 20);
  const Outcome full = Run({"--assemble", "T.TXT", "B.SCN"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "vek-dump: B.SCN: disk full\n");
  EXPECT_EQ(fs.FileText("B.SCN"), "old");
  EXPECT_THAT(fs.FileNames(), ElementsAre("A.SCN", "B.SCN", "BAD.SCN", "BROKEN.TXT", "T.TXT"));
}

// A signal that asked the program to end, while standard input was read or after the text was
// read: nothing is written, and the older file stays.
TEST_F(DumpCommandTest, InterruptedAssemblyWritesNothing) {
  const std::string text = WriteText();
  fs.AddFile("B.SCN", "old");
  struct Case {
    std::string_view textName;
    std::string_view output;
    bool whileReading;
    std::string errors;
  };
  const Case cases[] = {
      {"-", "B.SCN", true, "vek-dump: B.SCN: interrupted by a signal\n"},
      {"T.TXT", "B.SCN", false, "vek-dump: B.SCN: interrupted by a signal\n"},
      {"T.TXT", "-", false, "vek-dump: standard output: interrupted by a signal\n"},
  };
  for (const Case& c : cases) {
    // A new console drops the answers and interrupt settings of the case before.
    console = ScriptedConsole();
    // This one line is no whole scenery, yet the case that reads it expects the message about the
    // signal: that is reported ahead of what the text lacks.
    console.answers = {"# VEK scenery text"};
    console.interruptWhileReading = c.whileReading;
    // The signal comes by one way in each case: while standard input is read, or through
    // interruptAt when the text comes from a file.
    console.interruptAt = c.whileReading ? 0 : 1;
    const Outcome o = Run({"--assemble", c.textName, c.output});
    EXPECT_EQ(o.status, 1) << c.errors;
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.out, "") << c.errors;
    EXPECT_EQ(fs.FileText("B.SCN"), "old") << c.errors;
    EXPECT_THAT(fs.FileNames(), ElementsAre("A.SCN", "B.SCN", "T.TXT")) << c.errors;
  }
  EXPECT_EQ(fs.FileText("T.TXT"), text);
}

TEST_F(DumpCommandTest, HelpVersionAndWrongArguments) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith(std::string(kUsage)));
  EXPECT_EQ(Run({"-h"}).out, help.out);
  EXPECT_THAT(Run({"--version"}).out, StartsWith("vek-dump (VEK) 02\n"));
  struct Case {
    std::vector<std::string_view> args;
    const char* problem;
  };
  // T.TXT and B.SCN do not exist in this test, yet the messages are about the arguments: these are
  // judged before the files are looked for. The first case is a run without arguments, the last
  // one has an argument that is empty.
  const Case cases[] = {
      {{}, "name one scenery file"},
      {{"A.SCN", "B.SCN"}, "name one scenery file"},
      {{"--frobnicate", "A.SCN"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--assemble", "T.TXT"}, "--assemble needs a text and an output file"},
      {{"--assemble", "--json", "T.TXT", "B.SCN"}, "--assemble takes no other option"},
      {{"--json", "--offsets", "A.SCN"}, "--json always gives the offsets"},
      {{""}, "an empty file name"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.args);
    // Wrong arguments give 2, which tells them from the 1 of a file that fails.
    EXPECT_EQ(o.status, 2) << c.problem;
    EXPECT_EQ(o.errors, "vek-dump: " + std::string(c.problem) + "\n" + std::string(kUsage) +
                            "Try 'vek-dump --help'.\n");
    EXPECT_EQ(o.out, "");
  }
  EXPECT_THAT(fs.FileNames(), ElementsAre("A.SCN"));
}

}  // namespace
}  // namespace vek
