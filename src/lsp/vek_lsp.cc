// vek-lsp: the language server of VEK's command files, for editors.
#include <string_view>
#include <vector>

#include "base/posix_platform.h"
#include "lsp/language_server.h"

int main(int argc, char** argv) {
  // A signal ends the input, and so the server; a closed pipe is a failed write.
  vek::HandleSignals();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vek::PosixConsole console;
  vek::PosixFileSystem files;
  vek::PosixStandardStreams stream;
  vek::Platform platform{console, files};
  const int status = vek::lsp::RunLanguageServer(args, platform, stream);
  console.Flush();
  return status;
}
