/*
 * Builds the lines for standard error from the state of the run: the place shows how far the
 * command file has got, and the text follows it. NoteSkip is the one function here that also
 * changes the run's outcome.
 */
#include "run/diagnostics.h"

namespace vek {

namespace {

constexpr std::string_view kProgram = "vek: ";

// The command file and its line, where line is 0 for the file as a whole.
std::string Located(const std::string& file, int line) {
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an overlapping copy.
  std::string place(kProgram);
  place += file;
  if (line > 0) {
    place += ':';
    place += std::to_string(line);
  }
  place += ": ";
  return place;
}

}  // namespace

std::string DiagnosticPlace(const Run& run) {
  const CommandState& c = run.command;
  if (c.commandFileName.empty()) return std::string(kProgram);
  if (c.ending) {
    return Located(c.commandFileOnDisk, c.itemLines[static_cast<size_t>(c.itemCount) + 1]) +
           "end of run: ";
  }
  if (c.running) {
    return Located(c.commandFileOnDisk, c.itemLines[static_cast<size_t>(c.instructionSlot)]) +
           c.keyword + ": ";
  }
  return Located(c.commandFileOnDisk, c.readLine);
}

std::string RunPlace(const Run& run) {
  const CommandState& c = run.command;
  return c.commandFileName.empty() ? std::string(kProgram) : Located(c.commandFileOnDisk, 0);
}

void WriteDiagnostic(Run& run, std::string_view text) {
  run.platform.console.WriteError(DiagnosticPlace(run) + std::string(text));
}

void WriteRunDiagnostic(Run& run, std::string_view text) {
  run.platform.console.WriteError(RunPlace(run) + std::string(text));
}

void WriteProgramDiagnostic(Console& console, std::string_view text) {
  std::string line(kProgram);
  line += text;
  console.WriteError(line);
}

std::string ElementName(int cls, int number) {
  return "element " + std::to_string(number) + " of class " + std::to_string(cls);
}

// Without --strict neither the outcome nor standard error shows the skip.
void NoteSkip(Run& run, std::string_view cause) {
  if (!run.options.strict) return;
  run.outcome.partial = true;
  WriteDiagnostic(run, cause);
}

}  // namespace vek
