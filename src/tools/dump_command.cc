/*
 * Parses the vek-dump command line, then either prints a scenery as text or JSON or assembles a
 * text back into a scenery file. Both jobs append their result to one output string and their
 * troubles to a list of problems, which becomes messages once the job has ended, so the exit
 * status is settled before the collected output goes to the console. A text to assemble is pulled
 * line by line through one interface, whether it comes from a file in blocks or from the console.
 * A named output file is written last, after the whole text was assembled without a message.
 */
#include "tools/dump_command.h"

#include <memory>
#include <new>
#include <vector>

#include "base/fatal.h"
#include "base/items.h"
#include "base/program.h"
#include "scenery/walk.h"
#include "tools/command_output.h"
#include "tools/dump.h"
#include "tools/dump_assemble.h"

namespace vek {

namespace {

constexpr std::string_view kUsage =
    "Usage: vek-dump [--offsets] SCENERY\n"
    "       vek-dump --json SCENERY\n"
    "       vek-dump --assemble TEXT OUTPUT\n";
constexpr std::string_view kHelp =
    "Prints a scenery file as text: the header, then every element of every chain with its\n"
    "fields and its bytes in hexadecimal. --offsets adds each element's file offset; --json\n"
    "prints the same as one JSON document. --assemble writes the scenery file a text describes\n"
    "(TEXT - reads standard input; OUTPUT - writes to standard output).\n";
// Longer lines are no text this program wrote, and are not held in memory.
constexpr size_t kLongestLine = 1 << 20;

std::string FileMessage(FileError error) { return std::string(FailureCause(FailureFor(error))); }

// A text file read in blocks, one line at a time.
class FileLines : public TextLines {
 public:
  explicit FileLines(File& file) : file_(file) {}
  // A last line without a line end is still returned, while the empty rest after a final line end
  // gives false: "a\nb" and "a\nb\n" both give two lines.
  bool Next(std::string& line) override {
    line.clear();
    for (;;) {
      if (at_ == fill_) {
        if (ended_) return !line.empty() && Trimmed(line);
        size_t got = 0;
        if (FileError e = file_.ReadAt(position_, buffer_, &got); e != FileError::kNone) {
          error = FileMessage(e);
          return false;
        }
        position_ += got;
        at_ = 0;
        fill_ = got;
        // A read that does not fill the buffer marks the end. A file of exactly 65,536 bytes fills
        // it, so a second read that gets 0 bytes sets this.
        ended_ = got < buffer_.size();
        continue;
      }
      const char c = static_cast<char>(buffer_[at_++]);
      if (c == '\n') return Trimmed(line);
      // Tested before the character is added, so a line of exactly 1,048,576 characters passes
      // when its line feed comes next. A carriage return counts as one of them.
      if (line.size() == kLongestLine) {
        error = "a line longer than 1,048,576 characters";
        return false;
      }
      line += c;
    }
  }

 private:
  static bool Trimmed(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  File& file_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(64 * 1024);
  uint64_t position_ = 0;
  size_t at_ = 0;
  size_t fill_ = 0;
  bool ended_ = false;
};

class ConsoleLines : public TextLines {
 public:
  explicit ConsoleLines(Console& console) : console_(console) {}
  bool Next(std::string& line) override {
    std::optional<std::string> read = console_.ReadLine();
    // No line means the end of the text, with error left empty; Assemble asks the console
    // afterwards whether a signal cut the input short.
    if (!read) return false;
    line = std::move(*read);
    return true;
  }

 private:
  Console& console_;
};

// One failure, printed by RunDumpCommand as "vek-dump: where: message".
struct Problem {
  std::string where;
  std::string message;
};

// Appends to out only after the whole file was read without a message, so a failed read leaves no
// partial dump behind. Returns the exit status.
int Dump(FileSystem& files, const std::string& name, bool json, bool offsets, std::string& out,
         std::vector<Problem>& failures) {
  std::unique_ptr<File> file;
  if (FileError e = files.Open(name, OpenMode::kRead, &file); e != FileError::kNone) {
    failures.push_back({name, FileMessage(e)});
    return 1;
  }
  DumpedFile dumped;
  std::string message = ReadDumpedFile(*file, name, dumped);
  (void)file->Close();
  if (!message.empty()) {
    failures.push_back({name, message});
    return 1;
  }
  out += json ? DumpJson(dumped) : DumpText(dumped, offsets);
  return 0;
}

int Assemble(Platform& platform, const std::string& textName, const std::string& outputName,
             std::string& out, std::vector<Problem>& failures) {
  FileSystem& files = platform.files;
  const bool standardInput = textName == "-";
  // Has to come before the output is written, since replacing that file would destroy the text it
  // is made from. With "-" on either side there are no two files to compare.
  if (!standardInput && outputName != "-" && files.SameFile(textName, outputName)) {
    failures.push_back({outputName, "is the text being assembled; name another output file"});
    return 1;
  }
  Assembly assembly;
  const std::string where = standardInput ? std::string("(standard input)") : textName;
  if (standardInput) {
    ConsoleLines lines(platform.console);
    assembly = AssembleText(lines);
  } else {
    std::unique_ptr<File> file;
    if (FileError e = files.Open(textName, OpenMode::kRead, &file); e != FileError::kNone) {
      failures.push_back({textName, FileMessage(e)});
      return 1;
    }
    FileLines lines(*file);
    assembly = AssembleText(lines);
    (void)file->Close();
  }
  // A signal may have cut standard input short: what was read is neither judged nor written.
  if (platform.console.Interrupted()) {
    // Tested ahead of assembly.ok(), so that a text cut short is not reported as a mistake in its
    // last line.
    failures.push_back({outputName == "-" ? std::string("standard output") : outputName,
                        std::string(FailureCause(Failure::kInterrupted))});
    return 1;
  }
  if (!assembly.ok()) {
    failures.push_back({where + ":" + std::to_string(assembly.line), assembly.message});
    return 1;
  }
  if (outputName == "-") {
    out.append(assembly.bytes.begin(), assembly.bytes.end());
    return 0;
  }
  if (FileError e = files.ReplaceWhole(outputName, assembly.bytes); e != FileError::kNone) {
    failures.push_back({outputName, FileMessage(e)});
    return 1;
  }
  return 0;
}

// Ends the command with status 2 before any file is opened; out stays as it was.
int UsageError(std::string_view problem, std::string& errors) {
  errors += "vek-dump: " + std::string(problem) + "\n";
  errors += kUsage;
  errors += "Try 'vek-dump --help'.\n";
  return 2;
}

}  // namespace

int RunDumpCommand(std::span<const std::string_view> args, Platform& platform, std::string& out,
                   std::string& errors) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out += kUsage;
    out += kHelp;
    return 0;
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
    out += VersionText("vek-dump");
    return 0;
  }
  bool json = false;
  bool offsets = false;
  bool assemble = false;
  std::vector<std::string> operands;
  bool options = true;
  // A lone "-" is too short for the unknown-option test and becomes an operand. After the first
  // "--" every argument is an operand, so "-- --json" names a file called --json.
  for (std::string_view arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--json") {
      json = true;
    } else if (options && arg == "--offsets") {
      offsets = true;
    } else if (options && arg == "--assemble") {
      assemble = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'", errors);
    } else {
      operands.emplace_back(arg);
    }
  }
  if (assemble && (json || offsets)) {
    return UsageError("--assemble takes no other option", errors);
  }
  if (json && offsets) return UsageError("--json always gives the offsets", errors);
  const size_t wanted = assemble ? 2 : 1;
  if (operands.size() != wanted) {
    return UsageError(
        assemble ? "--assemble needs a text and an output file" : "name one scenery file", errors);
  }
  for (const std::string& operand : operands) {
    if (operand.empty()) return UsageError("an empty file name", errors);
  }

  std::vector<Problem> failures;
  int status = 1;
  try {
    status = assemble ? Assemble(platform, operands[0], operands[1], out, failures)
                      : Dump(platform.files, operands[0], json, offsets, out, failures);
  } catch (const std::bad_alloc&) {
    // Drops any part of the dump already appended, so that no half document goes out with status
    // 1.
    out.clear();
    failures.push_back({operands[0], "Out of memory"});
    status = 1;
  }
  for (const Problem& f : failures) {
    errors += "vek-dump: " + f.where + ": " + std::string(TrimBlanks(f.message)) + "\n";
  }
  return status;
}

int RunVekDump(Platform& platform, std::span<const std::string_view> args) {
  std::string out;
  std::string errors;
  const int status = RunDumpCommand(args, platform, out, errors);
  return WriteCommandOutput(platform.console, "vek-dump", status, out, errors);
}

}  // namespace vek
