// Whole runs in-process: a command file in a memory file system, the console captured.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/memory_platform.h"

namespace vek::testing {

struct RunResult {
  int status = 0;
  std::string console;
  std::vector<std::string> ConsoleLines() const;
};

// The items joined by CR LF, followed by the END item.
std::string CommandFile(std::initializer_list<std::string_view> items);

// Writes the command file as JOBS.DAT and runs the command line "JOBS".
RunResult RunCommandFile(MemoryFileSystem& fs, std::string_view commandFileText,
                         ScriptedConsole* console = nullptr);
RunResult RunCommandLine(MemoryFileSystem& fs, std::string_view commandLine,
                         ScriptedConsole* console = nullptr);

// Lines of a CR LF text, without their line ends; a last line without CR LF is kept.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace vek::testing
