/*
 * Console helpers that write through run.console and read answers from run.platform.console. The
 * stops end in Fail and do not return, so RequireReport comes back only when the report is open.
 * AskLine repeats its question until ParseAnswer accepts the line.
 */
#include "run/screen.h"

#include "base/fatal.h"
#include "base/items.h"

namespace vek {

void Bell(Run& run) { run.console.Raw("\a"); }

void ClearScreen(Run& run) {
  // Redirected output must not receive the escape codes.
  if (run.platform.console.OutputIsTerminal()) run.console.Raw("\x1b[2J\x1b[H");
}

void StopWithMessage(Run& run, std::string_view message) {
  StopWithMessage(run, message, {}, TrimBlanks(message));
}

void StopWithMessage(Run& run, std::string_view message, std::string_view file,
                     std::string_view cause) {
  Bell(run);
  run.console.Line(message);
  Fail(Failure::kStop, file, cause);
}

void ShowAttemptingToOpen(Run& run, std::string_view name, std::string_view kind) {
  run.console.Text(" Attempting to open ").Text(name).Text(kind).End();
}

void RequireReport(Run& run) {
  if (!run.command.reportOpen) StopWithMessage(run, kReportFirstMessage);
}

std::string AskLine(Run& run, std::string_view prompt) {
  for (;;) {
    run.console.Text(prompt);
    std::optional<std::string> line = run.platform.console.ReadLine();
    StopIfInterrupted(run.platform.console);
    if (!line || !run.platform.console.InputIsTerminal()) {
      // Nothing echoed the answer's Enter, so end the line here.
      run.console.End();
    } else {
      // The typed Enter has already moved a terminal to a new line, so the console is only told of
      // it.
      run.console.LineEndedElsewhere();
    }
    // Once input has ended, asking again cannot help.
    if (!line) return std::string();
    std::optional<std::string> answer = ParseAnswer(*line);
    if (answer) return *answer;
    run.console.Line("Redo from start");
  }
}

}  // namespace vek
