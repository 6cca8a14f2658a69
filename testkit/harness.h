// Whole runs in-process: a command file in a memory file system, the console captured. Every
// end-to-end test runs its jobs through these. Neighbours: command_file.h builds the command
// files, builder.h the sceneries, memory_platform.h the files and console they run on.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instructions/dispatch.h"
#include "run/run.h"
#include "testkit/command_file.h"
#include "testkit/memory_platform.h"

namespace vek::testing {

struct RunResult {
  int status = 0;
  std::string console;
  std::string errors;  // standard error, a line each ended by LF
  std::string report;  // JOBS.RPT after a run of RunCommandFile or RunJob, when there is one
  std::vector<std::string> ConsoleLines() const;
  std::vector<std::string> ErrorLines() const;
  std::vector<std::string> ReportLines() const;
};

// What the console shows before the first item of a command file, and after its END.
std::string StartLines(std::string_view commandFileName);
inline const std::string kEndLines = "\r\n" + std::string(kBanner) + "\r\n";

// Writes the command file as JOBS.DAT and runs the command line "JOBS".
RunResult RunCommandFile(MemoryFileSystem& fs, std::string_view commandFileText,
                         ScriptedConsole* console = nullptr);
RunResult RunCommandLine(FileSystem& fs, std::string_view commandLine,
                         ScriptedConsole* console = nullptr);
// The program's arguments exactly as given, each one word whatever it holds.
RunResult RunArguments(FileSystem& fs, std::initializer_list<std::string_view> args,
                       ScriptedConsole* console = nullptr);

// A job on a built scenery: the source becomes A.SCN and the command file reads input A.SCN,
// output B.SCN (slots 1 to 4), then the items, one a line, and END. The created file is B.SCN.
RunResult RunJob(MemoryFileSystem& fs, const std::vector<uint8_t>& source,
                 const std::vector<std::string>& items, ScriptedConsole* console = nullptr);
// The middle of most jobs: "report" (slot 5), the items, and "save" when asked.
std::vector<std::string> ReportFirst(std::vector<std::string> items, bool thenSave = false);

// A fixture for tests that run jobs on one file system and look at the last result.
class JobTest : public ::testing::Test {
 protected:
  // input A.SCN, output B.SCN and report, then the items.
  const RunResult& RunJob(const std::vector<uint8_t>& scenery,
                          std::initializer_list<std::string_view> items);
  // input A.SCN and output B.SCN, then the items.
  const RunResult& RunBeforeReport(const std::vector<uint8_t>& scenery,
                                   const std::vector<std::string>& items);
  std::vector<std::string> ReportLines() const { return result.ReportLines(); }
  std::vector<std::string> ConsoleLines() const { return result.ConsoleLines(); }
  std::vector<uint8_t> Created() const { return fs.FileBytes("B.SCN"); }

  MemoryFileSystem fs;
  RunResult result;
};

// A run driven instruction by instruction, for looking at its state between instructions. The
// source is A.SCN, the created file B.SCN and the report JOBS.RPT.
class InProcessRun {
 public:
  // A fresh run record, nothing named: for Carry, or for a look at a single step.
  InProcessRun();
  explicit InProcessRun(const std::vector<uint8_t>& source, bool report = true);
  // Carries out the command line as the program does, keeping the run record for a look after.
  void Carry(std::string_view commandLine);
  // The action takes the items as its argument items, as the loop would give them.
  void Call(Action action, std::initializer_list<std::string> items);
  // Closes the report file and returns its lines.
  std::vector<std::string> ReportLines();

  MemoryFileSystem fs;
  ScriptedConsole console;
  Platform platform{console, fs};
  std::unique_ptr<Run> run = std::make_unique<Run>(platform);
};

// Byte helpers for building expected records.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count);
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t from);
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);
// The body with its length word set to its length.
std::vector<uint8_t> WithLength(std::vector<uint8_t> body);

// The offset of record (cls, number) in a scenery file; one past the last record it is the
// chain's terminator.
size_t RecordOffset(const std::vector<uint8_t>& file, int cls, int number);
std::vector<uint8_t> Record(const std::vector<uint8_t>& file, int cls, int number);

// The records of class cls in a scenery file, in chain order.
std::vector<std::vector<uint8_t>> ClassRecords(const std::vector<uint8_t>& file, int cls);

// The lines written between the nth echo of keyword and the echo before it.
std::vector<std::string> LinesBefore(const std::vector<std::string>& lines,
                                     std::string_view keyword, int nth = 1);

// Lines of a CR LF text, without their line ends; a last line without CR LF is kept.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace vek::testing
