/*
 * Plays the editor's side of a language server session in one process. Each message is framed to
 * bytes, passes through reader_ into server_, and the bodies the server puts out are parsed;
 * Request, Notify and Open all go this way, through Send and SendBytes.
 */
#include "testkit/lsp/client.h"

namespace vek::testing {

using lsp::Json;

std::vector<Json> LspClient::SendBytes(std::string_view bytes) {
  reader_.Feed(bytes);
  std::vector<lsp::Frame> frames;
  while (std::optional<lsp::Frame> frame = reader_.Next()) frames.push_back(std::move(*frame));
  // The frames go over in a single call, so the server sees messages that arrived together as one
  // batch.
  server_.Receive(frames);
  log += server_.TakeLog();
  std::vector<Json> sent;
  for (const std::string& body : server_.TakeOutput()) sent.push_back(Json::parse(body));
  return sent;
}

std::vector<Json> LspClient::Send(const std::vector<Json>& messages) {
  std::string bytes;
  for (const Json& message : messages) bytes += lsp::FrameMessage(lsp::Dump(message));
  return SendBytes(bytes);
}

Json LspClient::Request(std::string_view method, Json params) {
  const int id = nextId_++;
  const std::vector<Json> sent =
      Send({{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}});
  // A notification sent ahead of the answer has no id, so it also counts as no answer. An error
  // answer has no result and is returned whole.
  if (sent.empty() || sent[0].value("id", Json()) != id) return Json("no answer");
  return sent[0].contains("result") ? sent[0]["result"] : sent[0];
}

void LspClient::Notify(std::string_view method, Json params) {
  (void)Send({{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}});
}

Json LspClient::Initialize(Json capabilities) {
  Json result = Request("initialize", {{"capabilities", std::move(capabilities)}});
  Notify("initialized", Json::object());
  return result;
}

Json LspClient::Open(std::string_view uri, std::string_view text) {
  const std::vector<Json> sent =
      Send({{{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "vek"}, {"version", 1}, {"text", text}}}}}}});
  // The last message sent must be the one with the diagnostics; silence gives a null Json.
  return sent.empty() ? Json() : sent.back()["params"]["diagnostics"];
}

Json TextDocument(std::string_view uri) { return {{"uri", uri}}; }

Json At(int line, int character) { return {{"line", line}, {"character", character}}; }

}  // namespace vek::testing
