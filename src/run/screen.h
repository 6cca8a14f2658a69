// Console conventions shared by the instructions: the bell, a stop after a message, the question.
#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vek {

void Bell(Run& run);
void ClearScreen(Run& run);
// Bell, the message on a line of its own, then the fatal stop.
[[noreturn]] void StopWithMessage(Run& run, std::string_view message);
// The refusal of an instruction that needs the report first.
void RequireReport(Run& run);
// Asks until the answer is a single item; the end of input answers with the empty text.
std::string AskLine(Run& run, std::string_view prompt);

}  // namespace vek
