/*
 * Runs jobs against a file system and a scripted console, and takes apart the bytes and text they
 * leave. RunJob stores the source and builds the command text, RunCommandFile stores that text and
 * picks up the report, and RunCommandLine calls RunVek and copies out the status and console text.
 * InProcessRun instead holds a Run open, so a test can call one action at a time and look at the
 * state between.
 */
#include "testkit/harness.h"

#include <gtest/gtest.h>

#include "driver/loop.h"
#include "driver/run_vek.h"
#include "driver/startup.h"
#include "instructions/report/report.h"
#include "run/parameters.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek::testing {

std::vector<std::string> RunResult::ConsoleLines() const { return SplitLines(console); }

std::vector<std::string> RunResult::ErrorLines() const {
  std::vector<std::string> lines;
  for (size_t start = 0; start < errors.size();) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    lines.push_back(errors.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> RunResult::ReportLines() const { return SplitLines(report); }

std::string StartLines(std::string_view commandFileName) {
  std::string lines = "\r\n";
  lines += kBanner;
  lines += "\r\n\r\n\r\n Attempting to open ";
  lines += commandFileName;
  lines += " (DAT file)\r\n";
  return lines;
}

RunResult RunCommandLine(FileSystem& fs, std::string_view commandLine, ScriptedConsole* console) {
  ScriptedConsole local;
  // The local console serves callers that pass none; result copies its text, as local ends with
  // this call.
  ScriptedConsole& out = console != nullptr ? *console : local;
  Platform platform{out, fs};
  RunResult result;
  result.status = RunVek(platform, commandLine);
  result.console = out.output;
  result.errors = out.errors;
  return result;
}

RunResult RunArguments(FileSystem& fs, std::initializer_list<std::string_view> args,
                       ScriptedConsole* console) {
  ScriptedConsole local;
  ScriptedConsole& out = console != nullptr ? *console : local;
  Platform platform{out, fs};
  const std::vector<std::string_view> words(args);
  RunResult result;
  result.status = RunVek(platform, std::span<const std::string_view>(words));
  result.console = out.output;
  result.errors = out.errors;
  return result;
}

RunResult RunCommandFile(MemoryFileSystem& fs, std::string_view commandFileText,
                         ScriptedConsole* console) {
  fs.AddFile("JOBS.DAT", commandFileText);
  RunResult result = RunCommandLine(fs, "JOBS", console);
  if (fs.Exists("JOBS.RPT")) result.report = fs.FileText("JOBS.RPT");
  return result;
}

RunResult RunJob(MemoryFileSystem& fs, const std::vector<uint8_t>& source,
                 const std::vector<std::string>& items, ScriptedConsole* console) {
  fs.AddFile("A.SCN", source);
  std::vector<std::string> lines = {"input", "A.SCN", "output", "B.SCN"};
  lines.insert(lines.end(), items.begin(), items.end());
  return RunCommandFile(fs, CommandFile(lines), console);
}

std::vector<std::string> ReportFirst(std::vector<std::string> items, bool thenSave) {
  items.insert(items.begin(), "report");
  if (thenSave) items.emplace_back("save");
  return items;
}

const RunResult& JobTest::RunJob(const std::vector<uint8_t>& scenery,
                                 std::initializer_list<std::string_view> items) {
  return RunBeforeReport(scenery, ReportFirst({items.begin(), items.end()}));
}

const RunResult& JobTest::RunBeforeReport(const std::vector<uint8_t>& scenery,
                                          const std::vector<std::string>& items) {
  // The qualified name picks the free function, where plain RunJob would find the member. The next
  // job overwrites the result that the returned reference shows.
  result = testing::RunJob(fs, scenery, items);
  return result;
}

InProcessRun::InProcessRun() = default;

InProcessRun::InProcessRun(const std::vector<uint8_t>& source, bool report) {
  fs.AddFile("A.SCN", source);
  run->files.inputName = "A.SCN";
  run->files.outputName = "B.SCN";
  run->files.reportName = "JOBS.RPT";
  ResetParameters(run->parameters, run->centre);
  if (report) ReportInstruction(*run);
}

void InProcessRun::Carry(std::string_view commandLine) {
  // A failed assertion returns from Carry alone: start-up and the loop are skipped, but the
  // calling test goes on.
  ASSERT_TRUE(TakeCommandLine(*run, commandLine));
  StartUp(*run);
  RunInstructionLoop(*run);
}

// Items fill the slots from 1 and END takes the next, so two items put END in slot 3. The old
// items are cleared first, so none is left behind the new END.
void InProcessRun::Call(Action action, std::initializer_list<std::string> items) {
  CommandState& c = run->command;
  c.referenceNumber = 0;
  size_t slot = 1;
  c.items = {};
  for (const std::string& item : items) c.items.Put(slot++, item);
  c.items.Put(slot, "END");
  action(*run);
}

std::vector<std::string> InProcessRun::ReportLines() {
  // The file is closed before it is read, since a MemoryFile opened whole gets its name only at
  // Close. A second call finds no open file and reads the same text.
  if (run->open.report) run->open.report->Close();
  run->open.report.reset();
  run->report.Attach(nullptr);
  return SplitLines(fs.FileText("JOBS.RPT"));
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from),
                              bytes.begin() + static_cast<ptrdiff_t>(from + count));
}

// from may equal the size, which gives an empty tail, but must not exceed it, as the unsigned
// subtraction would wrap.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t from) {
  return Slice(bytes, from, bytes.size() - from);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The length counts from the body's first byte, the length word included, because RecordOffset
// steps by it from one record to the next.
std::vector<uint8_t> WithLength(std::vector<uint8_t> body) {
  WriteWord(body, kLengthOffset, static_cast<int32_t>(body.size()));
  return body;
}

// Numbers start at 1, which is the chain's first offset itself; number 3 adds the lengths of
// records 1 and 2. The steps do not look for the chain's end, so number may be at most one past
// the last record.
size_t RecordOffset(const std::vector<uint8_t>& file, int cls, int number) {
  size_t at = ReadUnsignedWord(file, ChainOffsetField(cls));
  for (int n = 1; n < number; ++n) at += ReadUnsignedWord(file, at + kLengthOffset);
  return at;
}

std::vector<uint8_t> Record(const std::vector<uint8_t>& file, int cls, int number) {
  const size_t at = RecordOffset(file, cls, number);
  return Slice(file, at, ReadUnsignedWord(file, at + kLengthOffset));
}

std::vector<std::vector<uint8_t>> ClassRecords(const std::vector<uint8_t>& file, int cls) {
  std::vector<std::vector<uint8_t>> records;
  size_t at = ReadUnsignedWord(file, ChainOffsetField(cls));
  while (at < file.size() && file[at] == kRecordStart) {
    const size_t length = ReadUnsignedWord(file, at + kLengthOffset);
    // A length of 0 would keep the loop in place, and a record at 100 with length 20 would pass
    // the end of a file of 110 bytes. The test is marked failed, and the records found so far are
    // still returned.
    if (length < 3 || at + length > file.size()) {
      ADD_FAILURE() << "record at " << at << " does not fit the file";
      break;
    }
    records.emplace_back(file.begin() + static_cast<ptrdiff_t>(at),
                         file.begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  }
  return records;
}

// Stops at the nth matching echo, then walks back to the nearest earlier " Ref:" line, whatever
// its keyword. Without an nth echo, i reaches the end and the lines after the last " Ref:" line
// come back.
std::vector<std::string> LinesBefore(const std::vector<std::string>& lines,
                                     std::string_view keyword, int nth) {
  const std::string echo = "Instruction:" + std::string(keyword);
  size_t i = 0;
  for (int seen = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(" Ref:") && lines[i].ends_with(echo) && ++seen == nth) break;
  }
  size_t from = i;
  while (from > 0 && !lines[from - 1].starts_with(" Ref:")) --from;
  return std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(from),
                                  lines.begin() + static_cast<ptrdiff_t>(i));
}

// Only CR LF ends a line, so a lone CR or LF stays inside it.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace vek::testing
