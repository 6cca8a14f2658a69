// vek-dump: a scenery file as text or JSON (dump.h), and the text back into the scenery file
// (dump_assemble.h); what it collected goes out through command_output.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace vek {

// Arguments without the program name. Standard input (for the text "-") is the console's typed
// lines; the dump, or an assembled scenery named "-", goes to out and messages to errors.
// Returns the exit status: 0 done, 1 a file could not be read, made or written (or a signal
// asked the program to end before the scenery was written), 2 wrong arguments.
int RunDumpCommand(std::span<const std::string_view> args, Platform& platform, std::string& out,
                   std::string& errors);
// The program: the command, its output and messages on the console (base/program.h).
int RunVekDump(Platform& platform, std::span<const std::string_view> args);

}  // namespace vek
