// A small client of the language server for in-process tests: messages go in framed, through
// the server's own reader, and what the server sends comes back parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "lsp/framing.h"
#include "lsp/json.h"
#include "lsp/server.h"

namespace vek::testing {

class LspClient {
 public:
  explicit LspClient(FileSystem& files) : server_(files) {}

  // Bytes as they would arrive on standard input, all at once; the messages the server sends.
  std::vector<lsp::Json> SendBytes(std::string_view bytes);
  // Messages that arrive together, each framed.
  std::vector<lsp::Json> Send(const std::vector<lsp::Json>& messages);
  // A request with the next id; the result of its answer, which must come first.
  lsp::Json Request(std::string_view method, lsp::Json params);
  void Notify(std::string_view method, lsp::Json params);

  // "initialize" and "initialized"; the result of "initialize".
  lsp::Json Initialize(lsp::Json capabilities = lsp::Json::object());
  // Opens a document; the diagnostics published for it.
  lsp::Json Open(std::string_view uri, std::string_view text);

  lsp::Server& server() { return server_; }
  // What the server wrote for standard error, so far.
  std::string log;

 private:
  lsp::Server server_;
  lsp::MessageReader reader_;
  int nextId_ = 1;
};

lsp::Json TextDocument(std::string_view uri);
lsp::Json At(int line, int character);

}  // namespace vek::testing
