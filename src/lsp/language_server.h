// vek-lsp: the language server of VEK's command files, spoken on standard input and output.
#pragma once

#include <span>
#include <string_view>

#include "base/platform.h"

namespace vek::lsp {

// Arguments without the program name. Speaks the protocol on the stream until "exit" or the end
// of input; the console writes help and version, and standard error gets what was skipped.
// Returns the exit status: 0 after "shutdown" and "exit", 1 after an exit without "shutdown",
// the end of input or a stream that cannot be written, 2 wrong arguments.
int RunLanguageServer(std::span<const std::string_view> args, Platform& platform,
                      ByteStream& stream);

}  // namespace vek::lsp
