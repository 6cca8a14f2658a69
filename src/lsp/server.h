// The language server's handling of messages: the protocol's lifecycle, the open documents, and
// the answers to each request. It reads and writes no stream itself: the messages that arrive
// together go in, the messages to send come out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "lsp/diagnostics.h"
#include "lsp/document.h"
#include "lsp/framing.h"
#include "lsp/json.h"
#include "lsp/positions.h"

namespace vek::lsp {

class Server {
 public:
  // Files are looked up for the findings and listed for completion; never written.
  explicit Server(FileSystem& files) : files_(files) {}

  // Handles the messages that arrived together, in order; a request that a "$/cancelRequest"
  // among them cancels is answered as cancelled. The findings of the documents they changed are
  // sent after the answers.
  void Receive(const std::vector<Frame>& frames);
  // The message bodies to send, in order, taken out.
  std::vector<std::string> TakeOutput();
  // Lines for standard error: what was skipped and why.
  std::string TakeLog();

  // True once "exit" came; the status is 0 when "shutdown" came before it.
  bool exited() const { return exited_; }
  int exitStatus() const { return shutDown_ ? 0 : 1; }

 private:
  struct Open {
    Document document;
    std::optional<CheckFinding> diskLineEnds;
    Diagnosis diagnosis;
    bool checked = false;
  };

  void Handle(const std::string& body, const std::vector<Json>& cancelled);
  void Request(const Json& id, const std::string& method, const Json& params);
  void Notification(const std::string& method, const Json& params);
  Json Answer(const std::string& method, const Json& params);
  Json Initialize(const Json& params);
  Open& DocumentOf(const Json& params);
  // The document's findings are to be sent after this batch, checked anew.
  void Changed(Open& open);
  const Diagnosis& Diagnosed(Open& open);
  void Publish(Open& open);
  void Send(Json message);
  void Error(const Json& id, int code, const std::string& message);

  FileSystem& files_;
  std::map<std::string, Open> documents_;
  std::vector<std::string> changed_;  // URIs whose findings are to be sent
  std::vector<std::string> output_;
  std::string log_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool snippets_ = false;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool exited_ = false;
};

}  // namespace vek::lsp
