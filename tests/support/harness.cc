/*
 * Puts a whole run into one call: RunCommandFile stores its text in the caller's file system, then
 * goes through RunCommandLine, which copies the status and the console text into the result.
 */
#include "support/harness.h"

#include "app/run.h"

namespace vek::testing {

std::vector<std::string> RunResult::ConsoleLines() const { return SplitLines(console); }

std::string CommandFile(std::initializer_list<std::string_view> items) {
  std::string text;
  for (std::string_view item : items) {
    text += item;
    text += "\r\n";
  }
  text += "END\r\n";
  return text;
}

RunResult RunCommandLine(MemoryFileSystem& fs, std::string_view commandLine,
                         ScriptedConsole* console) {
  // Without a caller's console a local one serves; its text is copied into the result before it
  // goes out of scope.
  ScriptedConsole local;
  ScriptedConsole& out = console != nullptr ? *console : local;
  Platform platform{out, fs};
  RunResult result;
  result.status = RunVek(platform, commandLine);
  result.console = out.output;
  return result;
}

RunResult RunCommandFile(MemoryFileSystem& fs, std::string_view commandFileText,
                         ScriptedConsole* console) {
  fs.AddFile("JOBS.DAT", commandFileText);
  return RunCommandLine(fs, "JOBS", console);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // "a\r\n\r\nb" gives "a", "" and "b"; "a\r\n" gives "a" alone, as start then equals the size.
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
