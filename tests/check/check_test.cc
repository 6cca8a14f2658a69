/*
 * Runs the check of command files and compares its findings, the places they point to and its
 * status with what is expected. Text goes either through RunCheck, which reads the file by way of
 * a Platform and writes lines to the console, or straight into CheckCommandFile, which returns the
 * findings as data. The status is 0 when there are at most notes, 1 with an error or warning and 2
 * when the command file cannot be read. Further tests show that the check changes no files, and
 * the last one compares its forecasts with real runs over the corpora.
 */
#include "check/check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/items.h"
#include "base/posix_platform.h"
#include "driver/run_vek.h"
#include "fuzz/fuzz_targets.h"
#include "testkit/builder.h"
#include "testkit/command_file.h"
#include "testkit/harness.h"
#include "testkit/process.h"
#include "testkit/run_outcome.h"

namespace vek {
namespace {

using testing::CommandFile;

// The status and the whole console text of one check, copied out because the console lives no
// longer than the call that made it.
struct CheckResult {
  int status = 0;
  std::string output;
};

// Puts the text into the caller's file system as JOBS.DAT, where it stays after the call. The
// files the text names must have been added before, since the check looks them up there.
CheckResult Check(MemoryFileSystem& fs, std::string_view commandFileText) {
  fs.AddFile("JOBS.DAT", commandFileText);
  ScriptedConsole console;
  Platform platform{console, fs};
  CheckResult result;
  result.status = RunCheck(platform, "JOBS.DAT");
  result.output = console.output;
  return result;
}

// Joins the copies without a separator, so the line must bring its own line end or comma.
std::string Repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The name serves to label a failed comparison and is not given to the check.
struct Case {
  const char* name;
  std::string commandFile;
  std::string findings;  // the lines written, "\n" after each
};

// The files beside the command file: the source, and one in a directory for "indir".
void AddFiles(MemoryFileSystem& fs) {
  fs.AddFile("A.SCN", SmallScenery());
  // The same scenery again, so a command file that sets "indir,SUB" finds its source there and its
  // findings are not mixed with one about a missing file.
  fs.AddFile("SUB\\A.SCN", SmallScenery());
}

TEST(CheckTest, FindingsOfSmallCommandFiles) {
  const std::string prefix = "input,A.SCN,output,B.SCN,report\r\n";
  // The two limits of the item list are easy to confuse. With 500 times "center" the END is item
  // 501, and more than 499 items stand before it, so nothing runs. With 497 times "center",
  // "color" is item 498, "1" is 499 and END is 500; the list is accepted, but "color" takes three
  // values and the third would be item 501, beyond the last slot. Line numbers count from 1, and
  // the summary line is missing when a case has no findings at all.
  const Case cases[] = {
      {"clean",
       CommandFile({"* Recolour the lines of colour 7.", "input,a.scn", "output,B.SCN", "report",
                    "find,color,7", "color,12,4,8", "line", "custom,1,0.5", "save"}),
       ""},
      {"the examples",
       "input\r\nA.SCN\r\noutput\r\nB.SCN\r\ncolour,12,4,8\r\nfind\r\nnumber\r\n3\r\nline\r\n"
       "report\r\n* no more\r\nsave\r\nmsg1,Hello\r\nfreq\r\nEND\r\n",
       "JOBS.DAT:5: warning: 'colour' is no keyword and will be taken as a comment; did you mean "
       "'color'?\n"
       "JOBS.DAT:5: note: its next 3 items '12', '4', '8' will be taken as comments too\n"
       "JOBS.DAT:9: error: 'line' changes the scenery before 'report'\n"
       "JOBS.DAT:14: error: 'freq' needs 1 more item, but the command file ends\n"
       "JOBS.DAT: 2 errors, 1 warning\n"},
      {"near keywords",
       prefix + "lnie\r\nHeding,90\r\nreprot\r\nlines and more\r\ncentre\r\nColours\r\nEND\r\n",
       "JOBS.DAT:2: warning: 'lnie' is no keyword and will be taken as a comment; did you mean "
       "'line'?\n"
       "JOBS.DAT:3: warning: 'Heding' is no keyword and will be taken as a comment; did you mean "
       "'heading'?\n"
       "JOBS.DAT:3: note: its next item '90' will be taken as a comment too\n"
       "JOBS.DAT:4: warning: 'reprot' is no keyword and will be taken as a comment; did you mean "
       "'report'?\n"
       "JOBS.DAT:6: warning: 'centre' is no keyword and will be taken as a comment; did you mean "
       "'center'?\n"
       "JOBS.DAT:7: warning: 'Colours' is no keyword and will be taken as a comment; did you mean "
       "'color'?\n"
       "JOBS.DAT: 0 errors, 5 warnings\n"},
      {"two edits in a keyword of six letters", prefix + "reprtt\r\nEND\r\n",
       "JOBS.DAT:2: warning: 'reprtt' is no keyword and will be taken as a comment; did you mean "
       "'report'?\n"
       "JOBS.DAT: 0 errors, 1 warning\n"},
      {"keywords in a comment line",
       prefix + "* tower, freq, 118.10\r\ncom\r\n\"* quoted, freq, and safe\"\r\nEND\r\n",
       "JOBS.DAT:2: warning: 'freq' runs as an instruction: the commas of the comment this line "
       "begins with split it into items (put the comment in double quotes)\n"
       "JOBS.DAT: 0 errors, 1 warning\n"},
      {"numbers",
       prefix + "map,16,4,8\r\nx,abc\r\ny,12abc\r\nheading,40000\r\ncustom,12,5\r\n"
                "z,31721\r\ncustom,3,1e39\r\nsetrange,4,1,40000\r\ndots, 1 000\r\nEND\r\n",
       "JOBS.DAT:2: warning: '16' is out of the range 0 to 15 that 'map' accepts\n"
       "JOBS.DAT:3: warning: 'abc' is no number: 'x' takes it as 0\n"
       "JOBS.DAT:4: warning: '12abc' is no number as a whole: 'y' takes only the number it begins "
       "with\n"
       "JOBS.DAT:5: error: 'heading' cannot take '40000': the run stops with \"Overflow\"\n"
       "JOBS.DAT:6: warning: '12' is out of the range 1 to 10 that 'custom' accepts, so it takes "
       "no further item\n"
       "JOBS.DAT:7: error: 'z' cannot take '31721': the run stops with \"Overflow\"\n"
       "JOBS.DAT:8: error: 'custom' cannot take '1e39': the run stops with \"Overflow\"\n"
       "JOBS.DAT:9: warning: '40000' is out of the range -32768 to 32767 that 'setrange' "
       "accepts\n"
       "JOBS.DAT:10: warning: '1 000' is out of the range 1 to 128 that 'dots' accepts\n"
       "JOBS.DAT: 3 errors, 6 warnings\n"},
      {"before the report",
       "input,A.SCN\r\ndelete,2,1\r\nfind,color,7\r\nline\r\nfind,number,1\r\nriver\r\nsave\r\n"
       "report\r\nEND\r\n",
       "JOBS.DAT:2: error: 'delete' changes the scenery before 'report'\n"
       "JOBS.DAT:4: warning: 'line' before 'report' finds no element and changes nothing\n"
       "JOBS.DAT:6: error: 'river' changes the scenery before 'report'\n"
       "JOBS.DAT:7: error: 'save' writes the created file before 'report'\n"
       "JOBS.DAT:8: error: 'report' comes before any 'output': there is no created file\n"
       "JOBS.DAT: 4 errors, 1 warning\n"},
      {"a keyword where a value belongs",
       prefix + "color,12,4\r\nline\r\nexport,E.EXP,2\r\nsave\r\ncustom,poly\r\n7\r\nEND\r\n",
       "JOBS.DAT:2: warning: 'color' takes 3 values; 'line' is the next instruction: a value is "
       "missing\n"
       "JOBS.DAT:4: warning: 'export' takes 3 items; 'save' is the next instruction: an item is "
       "missing\n"
       "JOBS.DAT:6: warning: 'custom' takes 2 values; 'poly' is the next instruction: a value is "
       "missing\n"
       "JOBS.DAT: 0 errors, 3 warnings\n"},
      {"no effect after the report", prefix + "diagnose\r\noutdir,SUB\r\nEND\r\n",
       "JOBS.DAT:2: warning: 'diagnose' after 'report' changes nothing\n"
       "JOBS.DAT:3: warning: 'outdir' after 'report' changes nothing\n"
       "JOBS.DAT: 0 errors, 2 warnings\n"},
      {"report without input", "output,B.SCN\r\nreport\r\nreport\r\ninput,C.SCN\r\nEND\r\n",
       "JOBS.DAT:2: error: 'report' comes before any 'input': there is no source file\n"
       "JOBS.DAT:3: warning: 'report' again is skipped: the report is already done\n"
       "JOBS.DAT:4: warning: 'input' after 'report' changes nothing\n"
       "JOBS.DAT: 1 error, 2 warnings\n"},
      {"find criteria",
       prefix + "taxi\r\nfind,range,5\r\ntaxi\r\npoly\r\nfind,\" Size \",1\r\npoly\r\n"
                "find,Colour,3\r\nline\r\nEND\r\n",
       "JOBS.DAT:2: error: 'taxi' needs a 'find' criterion of 'number' or 'color'\n"
       "JOBS.DAT:4: error: 'taxi' cannot choose lines by 'range'; 'find' takes 'number' or "
       "'color'\n"
       "JOBS.DAT:7: error: 'poly' needs a 'find' criterion of 'number', 'range' or 'color', not "
       "'size'\n"
       "JOBS.DAT:9: error: 'line' needs a 'find' criterion of 'number' or 'color', not 'colour'; "
       "did you mean 'color'?\n"
       "JOBS.DAT: 4 errors, 0 warnings\n"},
      {"files looked up",
       "indir,SUB\r\ninput,A.SCN,output,B.SCN,report\r\nlibdir,LIBS\r\nlib,HANGAR.LIB\r\n"
       "export,X.EXP,9,1\r\nimport,x.exp,9\r\nimport,Y.EXP,9\r\nlibdir,.\r\nlibrary,X.EXP\r\n"
       "END\r\nnotes\r\n",
       "JOBS.DAT:4: warning: the library file 'LIBS\\HANGAR.LIB' does not exist: 'lib' stops the "
       "run unless it is made before\n"
       "JOBS.DAT:7: warning: the import file 'Y.EXP' does not exist: 'import' stops the run unless "
       "it is made before\n"
       "JOBS.DAT:11: note: the items after 'END' are ignored\n"
       "JOBS.DAT: 0 errors, 2 warnings\n"},
      {"files the run writes, read back", prefix + "import,jobs.rpt,2\r\nlib,VEK.XXX\r\nEND\r\n",
       "JOBS.DAT:2: error: the import file 'jobs.rpt' is the report file, which the run goes on "
       "writing\n"
       "JOBS.DAT:3: error: the library file 'VEK.XXX' is the temporary file, which the run goes on "
       "writing\n"
       "JOBS.DAT: 2 errors, 0 warnings\n"},
      {"source in the input directory", "indir,NEW\r\n" + prefix + "END\r\n",
       "JOBS.DAT:2: error: 'report' cannot find the source file 'NEW\\A.SCN'\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"names that clash",
       "input,JOBS.RPT,output,B.SCN,report\r\nEND\r\n"
       "input,A.SCN,output,a.scn,report\r\nEND\r\n",
       "JOBS.DAT:1: error: the report file 'JOBS.RPT' would replace the source file\n"
       "JOBS.DAT:3: note: the items after 'END' are ignored\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"created file", prefix + "output,A.SCN\r\nsave\r\noutput,NODIR\\B.SCN\r\nsave\r\nEND\r\n",
       "JOBS.DAT:3: error: the created file 'A.SCN' would replace the source file\n"
       "JOBS.DAT:5: error: the directory of the created file 'NODIR\\B.SCN' does not exist\n"
       "JOBS.DAT: 2 errors, 0 warnings\n"},
      {"no END", "input,A.SCN\r\nreport\r\n\r\n",
       "JOBS.DAT:3: error: the command file has no 'END' item: the run stops with \"Input past end "
       "of file\" before any instruction\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"End is no END", "input,A.SCN\r\nreport\r\nEnd\r\n",
       "JOBS.DAT:3: error: the command file has no 'END' item: the run stops with \"Input past end "
       "of file\" before any instruction\n"
       "JOBS.DAT:3: note: 'End' does not end the list: only 'END' or 'end' does\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"LF alone", "input\nA.SCN\nEND\n",
       "JOBS.DAT:1: error: this line ends with LF alone; lines of a command file must end with CR "
       "LF, else 'END' is never found; mend the file with: sed -i 's/\\r*$/\\r/' JOBS.DAT\n"
       "JOBS.DAT:3: error: the command file has no 'END' item: the run stops with \"Input past end "
       "of file\" before any instruction\n"
       "JOBS.DAT: 2 errors, 0 warnings\n"},
      {"LF alone, END found", prefix + "* note\n* more\r\nEND\r\n",
       "JOBS.DAT:2: warning: this line ends with LF alone; lines of a command file must end with "
       "CR LF, else the items on either side of the LF run together; mend the file with: sed -i "
       "'s/\\r*$/\\r/' JOBS.DAT\n"
       "JOBS.DAT: 0 errors, 1 warning\n"},
      {"LF alone, 499 items and no END", Repeated("center,\n", 499),
       "JOBS.DAT:1: error: this line ends with LF alone; lines of a command file must end with CR "
       "LF, else 'END' is never found; mend the file with: sed -i 's/\\r*$/\\r/' JOBS.DAT\n"
       "JOBS.DAT:499: error: the command file has no 'END' item: the run stops with \"Input past "
       "end of file\" before any instruction\n"
       "JOBS.DAT: 2 errors, 0 warnings\n"},
      {"arguments past the end", prefix + "color,1\r\nEND\r\n",
       "JOBS.DAT:2: error: 'color' needs 2 more items, but the command file ends\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"500 items", Repeated("center\r\n", 500) + "END\r\n",
       "JOBS.DAT:500: error: more than 499 items before 'END': no instruction runs\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
      {"beyond the last slot", Repeated("center\r\n", 497) + "color,1\r\nEND\r\n",
       "JOBS.DAT:498: error: 'color' takes an item beyond slot 500, the last of the item list: the "
       "run stops with \"Subscript out of range\"\n"
       "JOBS.DAT: 1 error, 0 warnings\n"},
  };
  for (const Case& c : cases) {
    // A new file system for each case keeps files and the JOBS.DAT of one case out of the next.
    MemoryFileSystem fs;
    AddFiles(fs);
    const CheckResult result = Check(fs, c.commandFile);
    EXPECT_EQ(result.output, c.findings) << c.name;
    // The expected status is derived from the expected text, so the table cannot contradict
    // itself. Notes are left out because they do not raise the status.
    const bool found = c.findings.find(": error: ") != std::string::npos ||
                       c.findings.find(": warning: ") != std::string::npos;
    EXPECT_EQ(result.status, found ? 1 : 0) << c.name;
  }
}

// Where each finding points for an editor: its item, what the item is meant to be, a second
// place with what stands there, and the topic a client treats apart.
struct Pointed {
  // A finding reduced to what an editor needs, with offsets replaced by the bytes they cover, so
  // that the expected values can be read and compared without counting characters. The defaults
  // let a row leave out the fields it does not use.
  int line;
  std::string item{};  // the bytes of its item; empty for its line as a whole
  std::string replacement{};
  std::string related{};  // the bytes of the second place, and what it is
  std::string relatedText{};
  CheckTopic topic = CheckTopic::kItems;
  // Compares field by field; EXPECT_EQ on vectors of Pointed relies on it.
  bool operator==(const Pointed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Pointed. Without it the failure would show raw bytes of the object.
void PrintTo(const Pointed& p, std::ostream* out) {
  *out << p.line << " '" << p.item << "' '" << p.replacement << "' '" << p.related << "' '"
       << p.relatedText << "' " << static_cast<int>(p.topic);
}

// Hands the text directly to the check, so JOBS.DAT need not exist in the file system; the file
// system serves for looking up the other files.
std::vector<Pointed> PointedFindings(MemoryFileSystem& fs, const std::string& text,
                                     FileLookups lookups = FileLookups::kMade) {
  std::vector<Pointed> pointed;
  for (const CheckFinding& f : CheckCommandFile(fs, "JOBS.DAT", text, lookups)) {
    // The end offset is exclusive. Equal offsets give an empty string, which is how a finding
    // about a line as a whole appears.
    auto bytes = [&](size_t begin, size_t end) { return text.substr(begin, end - begin); };
    // The values are given in the order in which Pointed declares its fields. A related line of 0
    // means there is no second place, so its offsets are not used.
    pointed.push_back({f.line, bytes(f.begin, f.end), f.replacement,
                       f.related.line == 0 ? "" : bytes(f.related.begin, f.related.end),
                       f.relatedText, f.topic});
  }
  return pointed;
}

TEST(CheckTest, FindingsPointAtTheirItems) {
  MemoryFileSystem fs;
  AddFiles(fs);
  // Blanks and quotes are placed on purpose: an item's place leaves out the blanks around it but
  // takes in its double quotes. The line "lnie" ends with LF alone and so runs together with
  // "more"; the result is a finding about the line end, and none about a misspelt "line".
  const std::string text =
      "* recolour, center\r\n"
      "input, A.SCN ,output,A.SCN\r\n"
      "  colour,12,4 ,8\r\n"
      "report\r\nindir,SUB\r\nfind,lenght,1\r\nline\r\nx,\"12abc\"\r\nimport,Y.EXP,9\r\n"
      "report\r\nlnie\nmore\r\nEND\r\n";
  const std::vector<Pointed> expected = {
      {1, "center", "", "* recolour", "the comment begins here"},
      {3, "colour", "color"},
      {3, "12,4 ,8"},
      {4, "report", "", "output", "the created file is named here"},
      {5, "indir", "", "report", "'report' opens the files here"},
      {7, "line", "", "find", "the criterion is set here"},
      {8, "\"12abc\""},
      {9, "Y.EXP"},
      {10, "report", "", "report", "the report is done here"},
      {11, "", "", "", "", CheckTopic::kLineEnds},
  };
  EXPECT_EQ(PointedFindings(fs, text), expected);
  // The END here has no line end behind it and is still found, so the missing value of "color" is
  // the sole finding.
  EXPECT_EQ(PointedFindings(fs, "input,A.SCN,output,B.SCN,report\r\ncolor,12,4\r\nline\r\nEND"),
            (std::vector<Pointed>{{2, "color", "", "line", "the next instruction"}}));
  // Without an END no instruction runs, so "report" before any input is not reported. The second
  // finding points at "End", which does not end the list in this spelling.
  EXPECT_EQ(PointedFindings(fs, "report\r\nEnd"),
            (std::vector<Pointed>{{2, "", "", "", "", CheckTopic::kNoEnd}, {2, "End"}}));
}

TEST(CheckTest, WithoutLookupsEveryFileNamedIsThere) {
  MemoryFileSystem fs;
  // The file system is empty, so none of the files and directories named here exists. CommandFile
  // supplies the END item.
  const std::string text = CommandFile({"outdir,OUT", "input,A.SCN", "output,SUB\\B.SCN", "report",
                                        "lib,HANGAR.LIB", "output,a.scn", "save"});
  // The clash of "a.scn" with the source A.SCN is found from the names alone, regardless of case,
  // and so remains without lookups.
  const std::vector<Pointed> expected = {
      {7, "save", "", "output", "the created file is named here"},
  };
  EXPECT_EQ(PointedFindings(fs, text, FileLookups::kNone), expected);
  // The same text with lookups made gives two findings more, which shows that the option and not
  // the text kept them away.
  EXPECT_EQ(PointedFindings(fs, text).size(), 3u);
}

TEST(CheckTest, AnItemTooLongToKeepIsFoundWhereItBegins) {
  MemoryFileSystem fs;
  AddFiles(fs);
  // One byte more than an item may hold, the smallest size that must be refused.
  const std::string tooLong(kMaxItemBytes + 1, 'x');
  const CheckResult before = Check(fs, "report\r\n\"" + tooLong + "\"\r\nEND\r\n");
  EXPECT_EQ(before.output,
            "JOBS.DAT:2: error: an item longer than 64 KiB begins here: the run stops with \"Out "
            "of memory\" before any instruction\n"
            "JOBS.DAT: 1 error, 0 warnings\n");
  EXPECT_EQ(before.status, 1);
  // After END the run reads nothing, however long.
  const CheckResult after = Check(fs, "input,A.SCN,output,B.SCN,report\r\nEND\r\n" + tooLong);
  EXPECT_EQ(after.output,
            "JOBS.DAT:3: note: the items after 'END' are ignored\n"
            "JOBS.DAT: 0 errors, 0 warnings\n");
}

TEST(CheckTest, NotesAloneLeaveTheStatusAtZero) {
  MemoryFileSystem fs;
  AddFiles(fs);
  const CheckResult result = Check(fs, "input,A.SCN,output,B.SCN,report\r\nend\r\nEND,x\r\n");
  EXPECT_EQ(result.output,
            "JOBS.DAT:3: note: the items after 'END' are ignored\n"
            "JOBS.DAT: 0 errors, 0 warnings\n");
  EXPECT_EQ(result.status, 0);
}

TEST(CheckTest, AnUnreadableCommandFileGivesTheRunsMessage) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  Platform platform{console, fs};
  // The file has not been added yet. Status 2 keeps a check that could not be made apart from
  // status 1, a check that found something.
  EXPECT_EQ(RunCheck(platform, "JOBS.DAT"), 2);
  EXPECT_EQ(console.output, "JOBS.DAT: error: File not found\n");

  fs.AddFile("JOBS.DAT", CommandFile({}));
  // The file is now there but reading it fails, which leads to another message with the same
  // status.
  fs.InjectFailure("JOBS.DAT", MemoryFileSystem::Operation::kRead, FileError::kAccessError);
  // The console keeps adding to its output, so the first message must be removed before the second
  // is compared.
  console.output.clear();
  EXPECT_EQ(RunCheck(platform, "JOBS.DAT"), 2);
  EXPECT_EQ(console.output, "JOBS.DAT: error: Path/File access error\n");
}

TEST(CheckTest, TheOptionNamesTheFileAsForARunAndRunsNothing) {
  MemoryFileSystem fs;
  AddFiles(fs);
  fs.AddFile("jobs.dat", "input,A.SCN,output,B.SCN,report\r\nlnie\r\nEND\r\n");
  // The file is stored as "jobs.dat" but asked for as "jobs.txt": the extension given is not used,
  // and the further argument "more" does not disturb the check.
  const testing::RunResult r = testing::RunArguments(fs, {"--check", "jobs.txt", "more"});
  EXPECT_EQ(r.status, 1);
  // Named as the file is on disk.
  EXPECT_EQ(r.console,
            "jobs.dat:2: warning: 'lnie' is no keyword and will be taken as a comment; did you "
            "mean 'line'?\n"
            "jobs.dat: 0 errors, 1 warning\n");
  EXPECT_EQ(r.errors, "");
  // A run would have made a report and a created file. The list still holds the three files added
  // above and nothing else.
  EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{"A.SCN", "SUB/A.SCN", "jobs.dat"}));
}

// Every finding, the summary and the command that mends the file name the command file as it is
// on disk, each directory as it resolved, never the upper-cased name the command line gives.
TEST(CheckTest, FindingsNameTheCommandFileAsItIsOnDisk) {
  MemoryFileSystem fs;
  // Directory and file differ in case, so the expected text shows which spelling each part of the
  // name takes. The line end after "* a" is LF alone, to get the finding that contains the
  // command.
  fs.AddFile("jobs/field01/FIELD01.DAT", "* a\n* b\r\nEND\r\n");
  const testing::RunResult r = testing::RunArguments(fs, {"--check", "jobs/field01/field01"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "jobs/field01/FIELD01.DAT:1: warning: this line ends with LF alone; lines of a command "
            "file must end with CR LF, else the items on either side of the LF run together; mend "
            "the file with: sed -i 's/\\r*$/\\r/' jobs/field01/FIELD01.DAT\n"
            "jobs/field01/FIELD01.DAT: 0 errors, 1 warning\n");
  const testing::RunResult missing = testing::RunArguments(fs, {"--check", "jobs/field01/other"});
  EXPECT_EQ(missing.status, 2);
  // With no file to take the spelling from, the last part stays as the command line made it, in
  // upper case and with its extension, while the directories still show their names on disk.
  EXPECT_EQ(missing.console, "jobs/field01/OTHER.DAT: error: File not found\n");
}

// The command is one the shell takes with the file's name as one word, whatever the name holds.
TEST(CheckTest, TheLineFeedFindingNamesTheFileAsAShellWord) {
  // Each pair is a file name and the word expected in the command. A blank needs quotes. An
  // apostrophe cannot stand inside single quotes, so the quotes are closed, an escaped apostrophe
  // is written and they are opened again. A name that begins with "-" would be taken by sed as an
  // option, so it gets "./" in front.
  const std::pair<std::string, std::string> cases[] = {
      {"SUB/JOBS-1.DAT", "SUB/JOBS-1.DAT"}, {"MY JOBS.DAT", "'MY JOBS.DAT'"},
      {"IT'S.DAT", "'IT'\\''S.DAT'"},       {"-J.DAT", "./-J.DAT"},
      {"-A B.DAT", "./'-A B.DAT'"},
  };
  for (const auto& [name, word] : cases) {
    MemoryFileSystem fs;
    fs.AddFile(name, "* a\n* b\r\nEND\r\n");
    ScriptedConsole console;
    Platform platform{console, fs};
    // The name goes to RunCheck directly and not through a command line, which would alter its
    // case and extension.
    EXPECT_EQ(RunCheck(platform, name), 1) << name;
    EXPECT_EQ(console.output, name +
                                  ":1: warning: this line ends with LF alone; lines of a command "
                                  "file must end with CR LF, else the items on either side of the "
                                  "LF run together; mend the file with: sed -i 's/\\r*$/\\r/' " +
                                  word + "\n" + name + ": 0 errors, 1 warning\n");
  }
}

// The command the finding shows, run by the system's shell and sed, gives every line CR LF, and
// the check then finds nothing.
TEST(CheckTest, TheCommandOfTheLineFeedFindingMendsTheFile) {
  // The bytes of the file before the command runs and those expected after it.
  struct Mending {
    std::string before;
    std::string after;
  };
  // The pattern replaces the carriage returns at the end of a line, none or several, by exactly
  // one. So "* a" with two of them keeps one, and the empty line gets one. A last line without LF
  // gets a CR but no LF, hence "END\r"; the check must accept that too.
  const Mending cases[] = {
      {"hello\nEND\n", "hello\r\nEND\r\n"},
      {"* a\r\n* b\nEND", "* a\r\n* b\r\nEND\r"},
      {"* a\r\r\n\n* b\nEND\r\n", "* a\r\n\r\n* b\r\nEND\r\n"},
  };
  for (const Mending& c : cases) {
    // A real directory is needed here because the shell and sed are separate processes and cannot
    // see a MemoryFileSystem.
    testing::TemporaryDirectory temporary;
    // The blanks and the apostrophe make the quoting of the name matter: if it were wrong, the
    // shell would fail or sed would look for other files.
    const std::string name = temporary / "IT'S MY JOBS.DAT";
    temporary.Write("IT'S MY JOBS.DAT", c.before);
    ScriptedConsole console;
    PosixFileSystem files;
    Platform platform{console, files};
    EXPECT_EQ(RunCheck(platform, name), 1) << c.before;
    constexpr std::string_view kMend = "mend the file with: ";
    // The command is the last part of its line, so it reaches from behind this phrase to the next
    // line feed.
    const size_t at = console.output.find(kMend);
    ASSERT_NE(at, std::string::npos) << console.output;
    const size_t end = console.output.find('\n', at);
    testing::ProcessOptions options;
    options.directory = temporary.path();
    // Passed as a single argument after "-c", so the shell itself splits the command and removes
    // the quotes, as it would for a user who pastes it.
    options.args = {"-c", console.output.substr(at + kMend.size(), end - at - kMend.size())};
    const testing::ProcessResult shell = testing::RunProcess("/bin/sh", options);
    // Stops the test at once, because the comparisons below say nothing if the command did not
    // run.
    ASSERT_EQ(shell.exitStatus, 0) << options.args[1] << '\n' << shell.errors;
    const std::vector<uint8_t> bytes = temporary.Read("IT'S MY JOBS.DAT");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.after) << options.args[1];
    // Emptied so that the second check is judged on its own output.
    console.output.clear();
    EXPECT_EQ(RunCheck(platform, name), 0) << c.before;
    EXPECT_EQ(console.output, "") << c.before;
  }
}

// Passes every request on and notes those that could change or create a file.
class WatchingFileSystem : public FileSystem {
 public:
  // Notes the name before passing the request on, so an attempt that fails is recorded as well. A
  // mode other than kRead counts as a write even if no byte follows, since the mode itself may
  // create or change a file.
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override {
    opened.emplace_back(name);
    if (mode != OpenMode::kRead) ++writes;
    return inner.Open(name, mode, file);
  }
  FileError Remove(std::string_view name) override {
    ++writes;
    return inner.Remove(name);
  }
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override {
    ++writes;
    return inner.Clear(name, removed);
  }
  // This request and the three below it ask about names and return answers, so they are passed on
  // without being counted.
  bool SameFile(std::string_view a, std::string_view b) override { return inner.SameFile(a, b); }
  EntryKind Lookup(std::string_view name) override { return inner.Lookup(name); }
  std::string ResolvedName(std::string_view name) override { return inner.ResolvedName(name); }
  std::string WorkingDirectory() override { return inner.WorkingDirectory(); }

  // Public so that a test can add files and take snapshots directly, without these steps appearing
  // in the records.
  MemoryFileSystem inner;
  std::vector<std::string> opened;
  int writes = 0;
};

TEST(CheckTest, OpensOnlyTheCommandFileAndWritesNothing) {
  WatchingFileSystem fs;
  AddFiles(fs.inner);
  // The library, the import file and the source in SUB exist, so the check has nothing to report
  // and status 0 is expected. B.SCN already exists because "save" in a real run would write that
  // file, and a change to it would show.
  fs.inner.AddFile("LIB.BGL", "library");
  fs.inner.AddFile("I.EXP", "import");
  fs.inner.AddFile("B.SCN", "an earlier created file");
  fs.inner.AddFile("JOBS.DAT", CommandFile({"indir,SUB", "input,A.SCN", "output,B.SCN", "report",
                                            "library,LIB.BGL", "import,I.EXP,2", "export,E.EXP,2,1",
                                            "delete,2,1", "save"}));
  // Taken after the last file is added; a later addition would look like a change made by the
  // check.
  const testing::Snapshot before = testing::TakeSnapshot(fs.inner);
  ScriptedConsole console;
  Platform platform{console, fs};
  EXPECT_EQ(RunCheck(platform, "JOBS.DAT"), 0) << console.output;
  // The check has to learn that the source, library and import files exist through lookups, not by
  // opening them.
  EXPECT_EQ(fs.opened, std::vector<std::string>{"JOBS.DAT"});
  EXPECT_EQ(fs.writes, 0);
  // Compares the contents as well, in case a change got past the counters.
  EXPECT_EQ(testing::TakeSnapshot(fs.inner), before);
}

// Maps each file name to its bytes, so that comparing two results shows files added, removed or
// changed. It reads one level and does not descend.
std::map<std::string, std::string> DirectoryContents(const std::filesystem::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

TEST(CheckTest, ARealDirectoryWithoutTheSceneryStaysAsItWas) {
  testing::TemporaryDirectory temporary;
  const std::filesystem::path directory = temporary.path();
  const std::string at = temporary.path() + "/";
  {
    // The inner block closes the stream, so the bytes are on disk before the directory is read and
    // the check opens the file.
    std::ofstream out(at + "jobs.dat", std::ios::binary);
    out << CommandFile({"input", at + "FIELD.SCN", "output", at + "NEW.SCN", "report", "save"});
  }
  const auto before = DirectoryContents(directory);
  ScriptedConsole console;
  PosixFileSystem files;
  Platform platform{console, files};
  // Asked for in upper case while the file on disk is "jobs.dat"; the messages must show the name
  // on disk.
  EXPECT_EQ(RunCheck(platform, at + "JOBS.DAT"), 1);
  EXPECT_EQ(console.output, at + "jobs.dat:5: error: 'report' cannot find the source file '" + at +
                                "FIELD.SCN'\n" + at + "jobs.dat: 1 error, 0 warnings\n");
  EXPECT_EQ(DirectoryContents(directory), before);
}

// Where the run of a command file stopped: the slot of the stop notice, 0 for a stop before the
// first instruction or a run that carried out none; nullopt after a normal end.
std::optional<int> StopSlot(const std::string& console, std::string* message) {
  const std::vector<std::string> lines = testing::SplitLines(console);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t ref = lines[i].find(" at Ref:");
    const bool reading = lines[i].find(" while reading ") != std::string::npos;
    // Lines that begin with " Ref:" echo an instruction being carried out and are no stops. Of the
    // rest, a stop line must either give a slot with " at Ref:" or say that it happened while
    // reading.
    if (lines[i].starts_with(" Ref:") || (ref == std::string::npos && !reading)) continue;
    // The two phrases could also occur in other output, so the line must be recognised as a stop
    // notice too.
    if (!testing::HasStopNotice(lines[i])) continue;
    *message = i > 1 && lines[i].starts_with("STOP") ? lines[i - 2] : lines[i];
    // " at Ref:" is eight characters long, so the number begins behind it; stoi skips leading
    // blanks and ends at the first character that is no digit. A stop while reading comes before
    // the first instruction and counts as slot 0.
    return reading ? 0 : std::stoi(lines[i].substr(ref + 8));
  }
  // Without a stop notice, an echoed instruction is the sign that the run got going. If there is
  // none, the result is 0 and the message is left as the caller passed it.
  const bool echoed = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with(" Ref:");
  });
  if (!echoed) return 0;
  return std::nullopt;
}

// Stops that come from nothing but the command file and the names it gives: the check must
// foresee each of them at the instruction where the run makes it.
bool ForeseeableStop(const std::string& message) {
  // Fragments searched for anywhere in the message, so they must match the run's wording letter
  // for letter. An empty message matches none of them.
  static constexpr std::string_view kMessages[] = {
      "REPORT command must preceed",   "No valid option found", "SIZE/RANGE: invalid option",
      "Input past end of file",        "Output file cannot be", "Report file cannot be the same",
      "Input file cannot be the temp", "Bad file name",
  };
  return std::any_of(std::begin(kMessages), std::end(kMessages),
                     [&](std::string_view m) { return message.find(m) != std::string::npos; });
}

// For every command file of the corpora: the check does not crash, its first error of a kind
// that stops a run is at the instruction where the run stops, and a stop that comes from the
// command file alone was foreseen.
TEST(CheckTest, FirstStoppingErrorIsWhereTheRunOfACorpusFileStops) {
  // Counts the files in which a forecast was compared with a run. It must end above zero, or the
  // test would pass without having compared anything.
  int compared = 0;
  for (const char* corpus : {"items", "run"}) {
    const std::filesystem::path directory = std::filesystem::path(VEK_CORPUS_DIR) / corpus;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      paths.push_back(entry.path());
    }
    // The order of a directory listing is not defined; sorting makes failures appear in the same
    // order each time.
    std::sort(paths.begin(), paths.end());
    for (const std::filesystem::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      MemoryFileSystem fs;
      ScriptedConsole console;
      // In "items" the bytes of a corpus file are the command file itself, and the scenery and
      // answers are added here. In "run" PrepareWholeRun sets up both the file system and the
      // console from the bytes.
      if (std::string_view(corpus) == "items") {
        fs.AddFile(fuzz::kSourceName, SmallScenery());
        fs.AddFile("JOBS.DAT", bytes);
        console.answers = {"y", "n", "Y"};
      } else if (fuzz::PrepareWholeRun(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       fs, console)) {
        continue;  // a failing file operation is nothing the check can see
      }
      // The check must come before the run, which may create or change files that the check looks
      // up.
      const std::vector<CheckFinding> findings =
          CheckCommandFile(fs, "JOBS.DAT", fs.FileText("JOBS.DAT"));
      // The foreseen slot is the smallest among findings that surely stop the run. The possible
      // slots include those that merely may stop it, and they excuse a stop there without
      // requiring one.
      std::optional<int> foreseen;
      std::vector<int> possible;
      for (const CheckFinding& f : findings) {
        if (f.stopSlot == CheckFinding::kNoStop) continue;
        possible.push_back(f.stopSlot);
        // For the first such finding value_or supplies its own slot, so min has something to
        // compare with. Sure stops at slots 9 and 4 leave 4.
        if (f.surely) foreseen = std::min(foreseen.value_or(f.stopSlot), f.stopSlot);
      }
      Platform platform{console, fs};
      (void)RunVek(platform, "JOBS");
      // Declared anew for each file, so a message from the previous run cannot be mistaken for
      // this one.
      std::string message;
      const std::optional<int> stopped = StopSlot(console.output, &message);
      const std::string where = std::string(corpus) + "/" + path.filename().string();
      if (foreseen) {
        // A sure stop means the run may not end normally. The assertion also guards the
        // dereference in the next statement.
        ASSERT_TRUE(stopped.has_value()) << where << ": foreseen at " << *foreseen;
        // At most, not equal: the run may stop earlier for a reason that the check did not foresee
        // or listed as merely possible.
        EXPECT_LE(*stopped, *foreseen) << where;
        ++compared;
      }
      const bool maybe =
          stopped && std::find(possible.begin(), possible.end(), *stopped) != possible.end();
      // Covers a stop that no finding explains. If the check foresaw slot 12 and the run stopped
      // at 7, with 7 not among the possible slots, the message must not be one that the command
      // file alone brings about. A stop exactly at the foreseen slot needs no such look.
      if (stopped && !maybe && (!foreseen || *stopped < *foreseen)) {
        EXPECT_FALSE(ForeseeableStop(message))
            << where << ": stopped at " << *stopped << " with " << message;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace vek
