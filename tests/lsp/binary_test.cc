// The real vek-lsp on its standard input and output: malformed messages are answered or skipped
// and the server goes on; the exit statuses of the protocol and of the command line.
#include <gtest/gtest.h>

#include <string>

#include "lsp/framing.h"
#include "lsp/language_server.h"
#include "testkit/memory_platform.h"
#include "testkit/process.h"

namespace vek::lsp {
namespace {

// Each run gets a temporary directory of its own, and the time limit keeps a server that does not
// exit from blocking the tests.
testing::ProcessResult RunServer(const std::string& input, std::vector<std::string> args = {}) {
  const testing::TemporaryDirectory directory;
  testing::ProcessOptions options;
  options.directory = directory.path();
  options.args = std::move(args);
  options.input = input;
  options.timeoutSeconds = 30;
  return testing::RunProcess(VEK_LSP_BINARY, options);
}

std::string Message(std::string_view body) { return FrameMessage(body); }

TEST(LanguageServerBinaryTest, MalformedMessagesAreAnsweredAndTheServerGoesOn) {
  const std::string initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
  // The second message has a length that is no number. Without a length its body cannot be
  // delimited, so the server has to look for the next usable header.
  const testing::ProcessResult r =
      RunServer(Message(initialize) + "Content-Length: many\r\n\r\n{}" + Message("{not json") +
                Message(R"({"jsonrpc":"2.0","id":2,"method":"no/such"})") +
                Message(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})") +
                Message(R"({"jsonrpc":"2.0","method":"exit"})"));
  // The status is 0 because shutdown came before exit.
  EXPECT_EQ(r.exitStatus, 0);
  // The search starts at 1 to pass over the header at the very start, which belongs to the answer
  // to initialize. The rest is compared byte for byte.
  const size_t answers = r.output.find("Content-Length", 1);
  ASSERT_NE(answers, std::string::npos) << r.output;
  // Three answers are expected. The body that is no JSON gets a null id, since none could be read
  // from it; the bad header is reported on standard error alone, and exit, a notification, gets no
  // answer.
  EXPECT_EQ(
      r.output.substr(answers),
      Message(
          R"({"error":{"code":-32700,"message":"the message is no JSON"},"id":null,"jsonrpc":"2.0"})") +
          Message(
              R"({"error":{"code":-32601,"message":"no such method: no/such"},"id":2,"jsonrpc":"2.0"})") +
          Message(R"({"id":3,"jsonrpc":"2.0","result":null})"));
  EXPECT_EQ(r.errors, "vek-lsp: skipped bytes with no Content-Length header before them\n");
}

// Status 1 means that the session ended without a proper shutdown and exit, 2 that the command
// line was wrong.
TEST(LanguageServerBinaryTest, ExitStatuses) {
  const testing::ProcessResult early = RunServer(Message(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(early.exitStatus, 1);
  EXPECT_EQ(early.errors, "vek-lsp: \"exit\" came before \"shutdown\"\n");
  const testing::ProcessResult ended = RunServer("");
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_EQ(ended.errors, "vek-lsp: standard input ended before \"exit\"\n");
  const testing::ProcessResult version = RunServer("", {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output,
            "vek-lsp (VEK) 02\nCopyright (c) 2026 The VEK authors\nFree software under the MIT "
            "License (see LICENSE); there is NO WARRANTY.\n");
  EXPECT_EQ(RunServer("", {"--help"}).exitStatus, 0);
  const testing::ProcessResult wrong = RunServer("", {"--tcp"});
  EXPECT_EQ(wrong.exitStatus, 2);
  EXPECT_EQ(wrong.errors, "vek-lsp: unknown argument '--tcp'\nTry 'vek-lsp --help'.\n");
  // Standard output carries the protocol, so the complaint must go to standard error.
  EXPECT_EQ(wrong.output, "");
}

// Runs the server's entry function inside the test, because the scripted console can make its
// output fail on demand.
TEST(LanguageServerBinaryTest, OutputThatCannotBeWrittenFailsIt) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  console.outputFails = true;
  Platform platform{console, fs};
  const std::string_view args[] = {"--version"};
  EXPECT_EQ(RunVekLsp(platform, args), 1);
  EXPECT_EQ(console.errors, "vek-lsp: standard output: cannot be written\n");
}

}  // namespace
}  // namespace vek::lsp
