/*
 * Checks the start of a run: how the command line becomes a command file name, how that file's
 * text becomes a list of items closed by END, and what is printed and returned when either step
 * fails. Tests run the program in process on a memory file system with a scripted console, then
 * compare status, console text and the files left behind. Two call a single step, TakeCommandLine
 * or LoadItems, and look at the command state it leaves. Items are loaded before the first
 * instruction runs, so a file without END must leave neither an echo nor a new file.
 */
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using testing::CommandFile;
using testing::InProcessRun;
using testing::kEndLines;
using testing::RunCommandFile;
using testing::RunCommandLine;
using testing::RunResult;
using testing::SplitLines;
using testing::StartLines;

// Counts every request to the file system, to show that nothing was touched.
class CountingFileSystem : public FileSystem {
 public:
  // Each override counts before it forwards, so a request that the inner file system refuses is
  // counted as well.
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override {
    ++requests;
    return inner.Open(name, mode, file);
  }
  FileError Remove(std::string_view name) override {
    ++requests;
    return inner.Remove(name);
  }
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override {
    ++requests;
    return inner.Clear(name, removed);
  }
  bool SameFile(std::string_view a, std::string_view b) override {
    ++requests;
    return inner.SameFile(a, b);
  }
  EntryKind Lookup(std::string_view name) override {
    ++requests;
    return inner.Lookup(name);
  }
  std::string ResolvedName(std::string_view name) override {
    ++requests;
    return inner.ResolvedName(name);
  }
  std::string WorkingDirectory() override {
    ++requests;
    return inner.WorkingDirectory();
  }
  // The test adds its file through inner directly, so that setting up leaves the count at 0.
  MemoryFileSystem inner;
  int requests = 0;
};

TEST(StartUpTest, NoArgumentShowsTheMessageAndTouchesNothing) {
  // The third line has a word, but a carriage return ends the command line, so the JOBS after it
  // is not seen. JOBS.DAT exists, so a run that did take the word would end with status 0, not 2.
  for (const char* commandLine : {"", "     ", "\r JOBS"}) {
    CountingFileSystem fs;
    fs.inner.AddFile("JOBS.DAT", "END\r\n");
    ScriptedConsole console;
    console.outputIsTerminal = true;  // even then the screen is not cleared
    const RunResult r = RunCommandLine(fs, commandLine, &console);
    EXPECT_EQ(r.status, 2) << '[' << commandLine << ']';
    EXPECT_EQ(r.console, "         requires a command line argument.\r\n\r\n");
    EXPECT_EQ(fs.requests, 0);
  }
}

TEST(StartUpTest, OnlyEndShowsStartAndEndOfRun) {
  MemoryFileSystem fs;
  RunResult r = RunCommandFile(fs, "END\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, StartLines("JOBS.DAT") + kEndLines);
  EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"JOBS.DAT"});
}

TEST(StartUpTest, ScreenClearedOnlyOnATerminal) {
  MemoryFileSystem fs;
  ScriptedConsole terminal;
  terminal.outputIsTerminal = true;
  RunResult r = RunCommandFile(fs, "END\r\n", &terminal);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.console.find("\x1b"), 0u);
  // StartLines begins with CR LF, so cutting at the first one drops the clearing sequence whatever
  // its bytes are.
  std::string afterClear = r.console.substr(r.console.find("\r\n"));
  EXPECT_EQ(afterClear, StartLines("JOBS.DAT") + kEndLines);
}

TEST(StartUpTest, CommandFileNameFromTheFirstWord) {
  struct Case {
    const char* commandLine;
    const char* fileName;
  };
  // The word ends at a space, a tab or a carriage return and is put in capitals. From the first
  // dot of its last path part on, it gives way to .DAT: a.b.c becomes A.DAT, while the dot in the
  // directory of w.d/jobs.txt stays.
  const Case cases[] = {
      {"jobs.txt second", "JOBS.DAT"},
      {"jobs\tsecond", "JOBS.DAT"},
      {"   Jobs", "JOBS.DAT"},
      {"jobs\rlater", "JOBS.DAT"},
      {"C:\\WORK\\JOBS", "C:\\WORK\\JOBS.DAT"},
      {"..\\JOBS", "..\\JOBS.DAT"},
      {"./jobs", "./JOBS.DAT"},
      {"w.d/jobs.txt", "W.D/JOBS.DAT"},
      {"a.b.c", "A.DAT"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile(c.fileName, "END\r\n");
    RunResult r = RunCommandLine(fs, c.commandLine);
    EXPECT_EQ(r.status, 0) << c.commandLine;
    EXPECT_EQ(r.console, StartLines(c.fileName) + kEndLines) << c.commandLine;
  }
}

TEST(StartUpTest, TakeCommandLineSetsTheCommandWord) {
  InProcessRun p;
  ASSERT_TRUE(TakeCommandLine(*p.run, "c:\\jobs\\run1.dat extra"));
  EXPECT_EQ(p.run->command.commandWord, "C:\\JOBS\\RUN1");
  EXPECT_EQ(p.run->command.commandFileName, "C:\\JOBS\\RUN1.DAT");
  EXPECT_EQ(p.console.output, "");
}

// The lines of a stopped start-up: the start lines, an empty line, the notice, and the hint.
struct Stopped {
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// Splits by the number of start lines, then checks their text. Output shorter than the start lines
// fails that check and leaves the second part empty, so callers assert its size before they index
// it.
Stopped SplitAtStart(const RunResult& r, std::string_view commandFileName) {
  std::vector<std::string> lines = SplitLines(r.console);
  std::vector<std::string> start = SplitLines(StartLines(commandFileName));
  Stopped s;
  for (size_t i = 0; i < lines.size(); ++i) {
    (i < start.size() ? s.before : s.after).push_back(lines[i]);
  }
  EXPECT_EQ(s.before, start);
  return s;
}

TEST(StartUpTest, CommandFileThatCannotBeOpened) {
  struct Case {
    const char* commandLine;
    const char* fileName;
    const char* failure;
  };
  const Case cases[] = {
      {"JOBS", "JOBS.DAT", "File not found"},
      {"NOWHERE\\JOBS", "NOWHERE\\JOBS.DAT", "Path not found"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("OTHER.DAT", "END\r\n");
    RunResult r = RunCommandLine(fs, c.commandLine);
    EXPECT_EQ(r.status, 1);
    Stopped s = SplitAtStart(r, c.fileName);
    ASSERT_EQ(s.after.size(), 2u) << r.console;
    EXPECT_EQ(s.after[0], "");
    EXPECT_EQ(s.after[1].rfind(c.failure, 0), 0u) << s.after[1];
    // The end lines close with a banner. Searching on from one past the first hit allows one
    // banner in all, so the end lines cannot have followed the notice.
    EXPECT_EQ(r.console.find(kBanner, r.console.find(kBanner) + 1), std::string::npos);
    EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"OTHER.DAT"});
  }
}

TEST(StartUpTest, CommandFileThatIsADirectoryIsAnAccessError) {
  MemoryFileSystem fs;
  fs.AddDirectory("JOBS.DAT");
  RunResult r = RunCommandLine(fs, "JOBS");
  EXPECT_EQ(r.status, 1);
  Stopped s = SplitAtStart(r, "JOBS.DAT");
  ASSERT_EQ(s.after.size(), 2u) << r.console;
  EXPECT_EQ(s.after[1].rfind("Path/File access error", 0), 0u) << s.after[1];
}

TEST(StartUpTest, FileEndingBeforeEndRunsNothing) {
  struct Case {
    const char* what;
    const char* data;
    bool hint;
  };
  // Ctrl-Z ends the text, so an END behind it does not count. It is written in octal because
  // \x1aEND would take the E as a further hex digit. A lone LF separates nothing: the last case is
  // one long item, and it alone earns the hint.
  const Case cases[] = {
      {"no END at all", "diagnose\r\nhello\r\n", false},
      {"only empty items after the last one", "hello\r\n   \r\n,,\r\n\r\n", false},
      {"an empty file", "", false},
      {"END after Ctrl-Z", "hello\r\n\032END\r\n", false},
      {"a capital E only is not the end", "hello\r\nEnd\r\nEND.\r\n", false},
      {"LF-only lines", "report\nsave\nEND\n", true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, c.data);
    EXPECT_EQ(r.status, 1) << c.what;
    Stopped s = SplitAtStart(r, "JOBS.DAT");
    ASSERT_EQ(s.after.size(), c.hint ? 3u : 2u) << c.what << '\n' << r.console;
    EXPECT_EQ(s.after[0], "") << c.what;
    EXPECT_EQ(s.after[1].rfind("Input past end of file", 0), 0u) << c.what << ": " << s.after[1];
    if (c.hint) {
      EXPECT_EQ(s.after[2],
                "Lines must end with CR LF, not LF alone; mend with: sed -i 's/\\r*$/\\r/' FILE");
    }
    EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"JOBS.DAT"}) << c.what;
  }
}

TEST(StartUpTest, LineFeedAfterCtrlZGivesNoHint) {
  MemoryFileSystem fs;
  // The bare LFs stand behind the Ctrl-Z, where the text has ended, so they must not bring up the
  // hint: just the empty line and the notice follow the start lines.
  RunResult r = RunCommandFile(fs, "hello\r\n\x1a\nEND\n");
  EXPECT_EQ(r.status, 1);
  Stopped s = SplitAtStart(r, "JOBS.DAT");
  EXPECT_EQ(s.after.size(), 2u) << r.console;
}

TEST(StartUpTest, EndItemForms) {
  struct Case {
    const char* data;
    std::vector<std::string> echoes;
  };
  // Blanks, tabs and quotes around END are dropped, and it needs no line end. Reading stops there,
  // so the unclosed quote after it does no harm. Empty items take no number: in the last case b is
  // Ref 2 although blank lines and commas stand before it.
  const Case cases[] = {
      {"END\r\nhello\r\n", {}},
      {"end", {}},
      {"  END  \r\n", {}},
      {"\"END\"\r\n", {}},
      {"\tEND\r\n", {}},
      {"hello\r\nEnd\r\nEND.\r\nEND\r\n\"never read",
       {" Ref: 1       Comment:hello", " Ref: 2       Comment:End", " Ref: 3       Comment:END."}},
      {"a\r\n\r\n   \r\n,,b,\r\nEND", {" Ref: 1       Comment:a", " Ref: 2       Comment:b"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, c.data);
    EXPECT_EQ(r.status, 0) << c.data;
    std::string echoes;
    for (const std::string& line : c.echoes) echoes += line + "\r\n";
    EXPECT_EQ(r.console, StartLines("JOBS.DAT") + echoes + kEndLines) << c.data;
  }
}

TEST(StartUpTest, AtMost499InstructionItems) {
  std::string all499;
  for (int i = 1; i <= 499; ++i) all499.append("c").append(std::to_string(i)).append(",");
  {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, all499 + "END\r\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = SplitLines(r.console);
    // Five start lines, one echo for each item, then the empty line and the banner of the end
    // lines. Item n is thus at index 4 + n: item 499 at 503.
    ASSERT_EQ(lines.size(), 5u + 499u + 2u);
    EXPECT_EQ(lines[5], " Ref: 1       Comment:c1");
    EXPECT_EQ(lines[5 + 498], " Ref: 499     Comment:c499");
    EXPECT_EQ(lines[5 + 499], "");
    EXPECT_EQ(lines[5 + 500], kBanner);
  }
  {
    MemoryFileSystem fs;
    RunResult r = RunCommandFile(fs, all499 + "c500,END\r\n");
    // Nothing that was asked is done.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.console, StartLines("JOBS.DAT") + kEndLines);
    EXPECT_EQ(r.errors,
              "vek: JOBS.DAT:1: more than 499 items before END; no instruction was carried out\n");
  }
}

TEST(LoadItemsTest, ItemListAfterLoading) {
  InProcessRun p;
  std::unique_ptr<vek::Run>& run = p.run;
  LoadItems(*run, " input , a.scn\r\n\r\n\"report\",end\r\nsave\r\n");
  const CommandState& c = run->command;
  // Items count from 1. The end item is stored as spelled, one place after the last counted item,
  // and nothing behind it is loaded, so save leaves its place empty.
  EXPECT_EQ(c.itemCount, 3);
  EXPECT_EQ(c.items[1], "input");
  EXPECT_EQ(c.items[2], "a.scn");
  EXPECT_EQ(c.items[3], "report");
  EXPECT_EQ(c.items[4], "end");
  for (size_t i = 5; i < c.items.size(); ++i) EXPECT_EQ(c.items[i], "") << i;
}

}  // namespace
}  // namespace vek
