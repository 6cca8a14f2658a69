// Console conventions shared by the instructions: the bell, a stop after a message, the question.
// Lines for standard error: diagnostics.h.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

void Bell(Run& run);
void ClearScreen(Run& run);
// Bell, the message on a line of its own, then the fatal stop. Standard error repeats the
// message, or names file and cause when the message names neither.
[[noreturn]] void StopWithMessage(Run& run, std::string_view message);
[[noreturn]] void StopWithMessage(Run& run, std::string_view message, std::string_view file,
                                  std::string_view cause);
// " Attempting to open ", the name and the kind in parentheses as three console items, the way
// export, import and library show the file they open: an item that does not fit the rest of
// the line starts a new one.
void ShowAttemptingToOpen(Run& run, std::string_view name, std::string_view kind);
// The refusal of an instruction that needs the report first.
void RequireReport(Run& run);
// Asks until the answer is a single item; the end of input answers with the empty text.
std::string AskLine(Run& run, std::string_view prompt);

}  // namespace vek
