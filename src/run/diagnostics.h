// Lines on standard error for scripts and logs, in the form of compilers and GNU tools: the
// program, the command file, the line of the instruction at work and its keyword, then what
// happened; as much of the place as is known.
#pragma once

#include <string>
#include <string_view>

#include "base/platform.h"
#include "run/run.h"

namespace vek {

// Said at the line of a save whose question got no yes; the summary of --verbose does not repeat
// it.
inline constexpr std::string_view kSaveNotConfirmed =
    "the deletions were not confirmed at the save question";

// "vek: JOBS.DAT:7: setrange: ", or less where the run has not got so far.
std::string DiagnosticPlace(const Run& run);
// "vek: JOBS.DAT: " for what concerns the run as a whole, "vek: " before a command file is named.
std::string RunPlace(const Run& run);
// One line on standard error: the place followed by text.
void WriteDiagnostic(Run& run, std::string_view text);
// One line about the run as a whole: its summary, a console that could not be written.
void WriteRunDiagnostic(Run& run, std::string_view text);
// One line where no run is at work, such as a usage error: "vek: " and text.
void WriteProgramDiagnostic(Console& console, std::string_view text);
// "element 3 of class 5", as the lines on standard error name an element.
std::string ElementName(int cls, int number);
// An instruction skipped or refused with a message of its own. Under --strict this leaves the
// run done in part, and standard error names the instruction and the cause.
void NoteSkip(Run& run, std::string_view cause);

}  // namespace vek
