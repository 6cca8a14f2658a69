// The command line: options before the command file's name, and the name rule itself. What they
// start: run_vek.h; the help and version texts: usage.h.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace vek {

// The command word of a command-line word: upper case, with the extension cut from the last
// path part only, so "./task" and "../w.d/task" keep their directories.
std::string CommandWord(std::string_view word);
// The command file a command-line word names: its command word followed by ".DAT".
std::string CommandFileName(std::string_view word);

struct Invocation {
  enum class Request { kRun, kHelp, kVersion, kCheck, kUsageError };
  Request request = Request::kRun;
  RunOptions options;
  // The words after the options, joined by blanks: the command-line text of the run.
  std::string commandText;
  // The first word of commandText; empty when there is none.
  std::string commandFile;
  // For kUsageError: what was wrong, without the program's name.
  std::string error;
  // --depfile FILE and each --deptarget NAME, as typed: the dependency file of the run.
  std::string depfile;
  std::vector<std::string> depTargets;
};

// Reads the arguments (without the program's name) as they were given, before any upper-casing:
// options are case-sensitive and stand before the command file's name, and "--" ends them.
Invocation ParseCommandLine(std::span<const std::string_view> args);

}  // namespace vek
