// vek-lsp: the language server of VEK's command files, spoken on standard input and output.
#pragma once

#include <span>
#include <string_view>

#include "base/platform.h"

namespace vek::lsp {

// The program's entry (base/program.h). Speaks the protocol on the console's standard input and
// output until "exit" or the end of input; standard error gets what was skipped. Returns the
// exit status: 0 after "shutdown" and "exit", 1 after an exit without "shutdown", the end of
// input or an output that cannot be written, 2 wrong arguments.
int RunVekLsp(Platform& platform, std::span<const std::string_view> args);

}  // namespace vek::lsp
