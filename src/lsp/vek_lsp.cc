// vek-lsp: the language server of VEK's command files, for editors. A signal ends its input,
// and so the server; a closed pipe is a failed write.
#include "base/program.h"
#include "lsp/language_server.h"

int main(int argc, char** argv) { return vek::RunPosixProgram(argc, argv, vek::lsp::RunVekLsp); }
