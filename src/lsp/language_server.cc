/*
 * Runs the vek-lsp program: it settles the arguments, then moves bytes between the console and the
 * server until "exit" or the end of input. Each round reads a batch, cuts it into frames, gives
 * them to the server together, and writes the answers and the log. The reader and the server live
 * across rounds, since a message may be split between batches and documents stay open.
 */
#include "lsp/language_server.h"

#include <vector>

#include "base/program.h"
#include "lsp/framing.h"
#include "lsp/server.h"
#include "tools/command_output.h"

namespace vek::lsp {

namespace {

constexpr std::string_view kHelp =
    "Usage: vek-lsp [--stdio]\n"
    "       vek-lsp --help | --version\n"
    "\n"
    "vek-lsp is the language server of VEK's command files: an editor starts it and\n"
    "speaks the Language Server Protocol with it on standard input and output\n"
    "(--stdio, which some editors pass, changes nothing). It shows the findings of\n"
    "\"vek --check\" as you type, looking up the files a command file names from its\n"
    "directory, offers quick fixes for misspelt keywords and a missing END,\n"
    "completes keywords and file names, shows the manual's text of a keyword and\n"
    "what a value means, highlights every item as the instruction loop takes it\n"
    "and lists the instructions as the document's outline.\n"
    "\n"
    "Exit status: 0 after shutdown and exit; 1 after an exit without shutdown or\n"
    "the end of input; 2 wrong arguments. See vek-lsp(1) for setting up editors.\n";

// Input read in one go at most, so that a flood of messages is still answered in turn.
constexpr size_t kBlockBytes = 64 * 1024;
// This is 16 full blocks. It is tested after each read, so a batch can pass it by less than one
// block.
constexpr size_t kBatchBytes = 1024 * 1024;

}  // namespace

int RunVekLsp(Platform& platform, std::span<const std::string_view> args) {
  Console& console = platform.console;
  // Help and version count only as the sole argument: "--help --stdio" reaches the loop below and
  // ends with status 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    return WriteCommandOutput(console, "vek-lsp", 0, kHelp, {});
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
    return WriteCommandOutput(console, "vek-lsp", 0, VersionText("vek-lsp"), {});
  }
  for (std::string_view arg : args) {
    if (arg != "--stdio") {
      return WriteCommandOutput(
          console, "vek-lsp", 2, {},
          "vek-lsp: unknown argument '" + std::string(arg) + "'\nTry 'vek-lsp --help'.\n");
    }
  }

  MessageReader reader;
  Server server(platform.files);
  std::vector<char> block(kBlockBytes);
  for (bool ended = false; !ended && !server.exited();) {
    // What waits already joins the batch, so that a cancellation meets its request.
    size_t batch = 0;
    // The first read is made without asking whether input waits, so an idle server rests here;
    // later reads are made only while more is waiting, so that no answer is held up.
    do {
      const size_t got = console.ReadBytes(block);
      ended = got == 0;
      reader.Feed({block.data(), got});
      batch += got;
    } while (!ended && batch < kBatchBytes && console.InputWaiting());
    std::vector<Frame> frames;
    while (std::optional<Frame> frame = reader.Next()) frames.push_back(std::move(*frame));
    // All whole messages of the batch go in one call, because Receive looks for cancellations
    // across the batch. This also holds in the last round, so messages before the end of input are
    // still answered.
    server.Receive(frames);
    std::string out;
    for (const std::string& body : server.TakeOutput()) out += FrameMessage(body);
    // The batch's answers leave in one write. When it fails the client can no longer be reached,
    // and the loop gives up with status 1.
    if (WriteCommandOutput(console, "vek-lsp", 0, out, server.TakeLog()) != 0) return 1;
  }
  // A status other than 0 says why, as every program's does.
  if (!server.exited()) {
    // Reached only without "exit": if "exit" and the end of input come in the same round, the
    // server's own status counts.
    console.WriteError("vek-lsp: standard input ended before \"exit\"");
    return 1;
  }
  if (server.exitStatus() != 0) console.WriteError("vek-lsp: \"exit\" came before \"shutdown\"");
  return server.exitStatus();
}

}  // namespace vek::lsp
