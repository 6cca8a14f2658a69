// Lines on standard error for scripts and logs, in the form of compilers and GNU tools: the
// command file, the line of the instruction at work and its keyword, then what happened.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

// "vek: JOBS.DAT:7: setrange: ", or less where the run has not got so far.
std::string DiagnosticPlace(const Run& run);
// One line on standard error: the place followed by text.
void WriteDiagnostic(Run& run, std::string_view text);
// An instruction skipped or refused with a message of its own. Under --strict this leaves the
// run done in part, and standard error names the instruction and the cause.
void NoteSkip(Run& run, std::string_view cause);

}  // namespace vek
