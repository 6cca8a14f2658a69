/*
 * Holds the protocol's conversation: it takes batches of frames, keeps the open documents, and
 * gathers answers and log lines until the caller takes them. Receive gives each body to Handle,
 * which passes it on to Request or Notification; a request is answered at once with a result or an
 * error. Notifications change the documents and note them in changed_, and the findings go out at
 * the end of the batch. What is accepted depends on initialized_, shutDown_ and exited_, so
 * "initialize" must come first.
 */
#include "lsp/server.h"

#include <algorithm>

#include "base/program.h"
#include "lsp/features.h"
#include "lsp/uri.h"

namespace vek::lsp {

namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// A request whose parameters do not say what it needs.
struct InvalidParams {
  std::string message;
};

// A missing member or a wrong type throws a Json exception, which Request answers as invalid
// parameters and Notification logs.
Position PositionOf(const Json& position) {
  return {position.at("line").get<int>(), position.at("character").get<int>()};
}

// Null and fractional numbers are no ids here, though the key may be present.
bool ValidId(const Json& id) { return id.is_number_integer() || id.is_string(); }

// A member looked at in place, as every value a client sent is: a copy of a deeply nested one
// would take as much stack as it is deep. Null when the value is no object or lacks the member.
const Json& Member(const Json& value, const char* key) {
  // Static, so that the reference returned stays valid. As null is no object, calls can be nested
  // without checking each step.
  static const Json kNone;
  if (!value.is_object()) return kNone;
  const auto it = value.find(key);
  return it == value.end() ? kNone : *it;
}

}  // namespace

void Server::Receive(const std::vector<Frame>& frames) {
  // Cancellations are gathered before anything is handled. If request 7 and its cancellation come
  // in one batch, the request is refused though the cancellation stands behind it; one that comes
  // in a later batch finds the request answered and does nothing.
  std::vector<Json> cancelled;
  for (const Frame& frame : frames) {
    if (frame.kind != Frame::Kind::kBody) continue;
    // With false, a text that is no JSON gives a discarded value instead of an exception. Member
    // finds nothing in it, and Handle reports the error in the second pass.
    const Json message = Json::parse(frame.body, nullptr, false);
    const Json& id = Member(Member(message, "params"), "id");
    if (Member(message, "method") == "$/cancelRequest" && ValidId(id)) cancelled.push_back(id);
  }
  for (const Frame& frame : frames) {
    // Messages behind "exit" are dropped.
    if (exited_) break;
    switch (frame.kind) {
      case Frame::Kind::kBody:
        Handle(frame.body, cancelled);
        break;
      case Frame::Kind::kBrokenHeader:
        log_ += "vek-lsp: skipped bytes with no Content-Length header before them\n";
        break;
      case Frame::Kind::kTooLarge:
        log_ += "vek-lsp: skipped a message of more than 16 MiB\n";
        break;
    }
  }
  // Done after all frames, so ten changes to a document in one batch cost one check and one
  // publication.
  for (const std::string& uri : changed_) {
    auto it = documents_.find(uri);
    if (it == documents_.end()) continue;  // closed since
    // A failure is kept to its document, and the others still get their findings.
    try {
      Publish(it->second);
    } catch (const std::exception& e) {
      log_ += "vek-lsp: " + uri + ": no findings: " + e.what() + "\n";
    }
  }
  // Failed documents are cleared as well, and are tried again at their next change or save.
  changed_.clear();
}

// The exchange leaves the member empty, so each answer is handed over once.
std::vector<std::string> Server::TakeOutput() { return std::exchange(output_, {}); }

std::string Server::TakeLog() { return std::exchange(log_, {}); }

void Server::Send(Json message) {
  message["jsonrpc"] = "2.0";
  output_.push_back(Dump(message));
}

void Server::Error(const Json& id, int code, const std::string& message) {
  Send({{"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::Handle(const std::string& body, const std::vector<Json>& cancelled) {
  const Json message = Json::parse(body, nullptr, false);
  // No id could be read, so the error carries a null one, as JSON-RPC lays down.
  if (message.is_discarded()) return Error(nullptr, kParseError, "the message is no JSON");
  if (!message.is_object()) return Error(nullptr, kInvalidRequest, "the message is no object");
  const bool hasId = message.contains("id");
  // An id of the wrong type becomes null. Together with hasId this tells a message without an id,
  // a notification, from one whose id is unusable, an error.
  const Json id = ValidId(Member(message, "id")) ? Member(message, "id") : Json();
  if (!message.contains("method")) {
    // An answer to a request of ours: the server sends none, so there is nothing to match.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    return Error(id, kInvalidRequest, "the message has no method");
  }
  if (!Member(message, "method").is_string() || (hasId && id.is_null())) {
    return Error(id, kInvalidRequest, "the method must be a text and the id a number or a text");
  }
  const std::string method = Member(message, "method");
  static const Json kNoParams = Json::object();
  // Without params an empty object stands in, so a missing member is reported in the usual way.
  // The reference points into message, which lives until the call is done.
  const Json& params = message.contains("params") ? Member(message, "params") : kNoParams;
  if (!hasId) return Notification(method, params);
  // The type counts in this comparison: the number 7 does not cancel the request "7".
  if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) {
    return Error(id, kRequestCancelled, "the request was cancelled");
  }
  Request(id, method, params);
}

void Server::Request(const Json& id, const std::string& method, const Json& params) {
  // Tested first, so even "initialize" is refused after a shutdown.
  if (shutDown_) return Error(id, kInvalidRequest, "the server is shut down");
  if (!initialized_ && method != "initialize") {
    return Error(id, kServerNotInitialized, "the server is not initialized yet");
  }
  if (initialized_ && method == "initialize") {
    return Error(id, kInvalidRequest, "the server is initialized already");
  }
  // The order of the handlers matters: Json::exception derives from std::exception, so behind it,
  // bad parameters would be reported as internal errors. InvalidParams derives from neither and
  // needs its own.
  try {
    Json result = Answer(method, params);
    // Null cannot mark an unknown method, as it is a proper result of "shutdown" and of a hover
    // with nothing to show.
    if (!result.is_discarded())
      Send({{"id", id}, {"result", std::move(result)}});
    else
      Error(id, kMethodNotFound, "no such method: " + method);
  } catch (const InvalidParams& e) {
    Error(id, kInvalidParams, e.message);
  } catch (const Json::exception& e) {
    Error(id, kInvalidParams, std::string("the parameters do not fit the method: ") + e.what());
  } catch (const std::exception& e) {
    Error(id, kInternalError, e.what());
  }
}

// The result of a request; a discarded value for a method the server does not know.
Json Server::Answer(const std::string& method, const Json& params) {
  if (method == "initialize") return Initialize(params);
  if (method == "shutdown") {
    // Only the flag is set: later requests are refused and notifications dropped, except "exit".
    shutDown_ = true;
    return nullptr;
  }
  if (method == "textDocument/completion") {
    return Completion(files_, DocumentOf(params).document, PositionOf(params.at("position")),
                      encoding_, snippets_);
  }
  if (method == "textDocument/hover") {
    return Hover(DocumentOf(params).document, PositionOf(params.at("position")), encoding_);
  }
  if (method == "textDocument/codeAction") {
    // Diagnosed checks the text again if it changed earlier in this batch, and Publish then reuses
    // that result.
    Open& open = DocumentOf(params);
    const Json& range = params.at("range");
    return QuickFixes(Diagnosed(open), open.document, PositionOf(range.at("start")),
                      PositionOf(range.at("end")), encoding_);
  }
  if (method == "textDocument/documentSymbol") {
    return DocumentSymbols(DocumentOf(params).document, encoding_);
  }
  if (method == "textDocument/semanticTokens/full") {
    return SemanticTokens(DocumentOf(params).document, encoding_);
  }
  return Json(Json::value_t::discarded);
}

Json Server::Initialize(const Json& params) {
  const Json& capabilities = Member(params, "capabilities");
  const Json& encodings = Member(Member(capabilities, "general"), "positionEncodings");
  // UTF-8 is used only if the client offers it; UTF-16 is the protocol's default. Request lets
  // nothing but "initialize" through before this, so no position is read in an encoding not yet
  // settled.
  encoding_ = encodings.is_array() &&
                      std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end()
                  ? PositionEncoding::kUtf8
                  : PositionEncoding::kUtf16;
  const Json& item =
      Member(Member(Member(capabilities, "textDocument"), "completion"), "completionItem");
  // Compared instead of converted, so a missing or non-boolean value counts as false and throws
  // nothing.
  snippets_ = Member(item, "snippetSupport") == true;
  initialized_ = true;
  // What is announced here must match what Answer and Notification handle. The "change" value 2
  // asks for incremental changes, which "textDocument/didChange" applies.
  return {{"capabilities",
           {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"completionProvider", {{"triggerCharacters", {","}}}},
            {"hoverProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"documentSymbolProvider", true},
            {"semanticTokensProvider", {{"legend", TokenLegend()}, {"full", true}}}}},
          {"serverInfo", {{"name", "vek-lsp"}, {"version", VEK_VERSION}}}};
}

Server::Open& Server::DocumentOf(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri");
  auto it = documents_.find(uri);
  // Thrown as InvalidParams, so the client or the log is told which document was meant.
  if (it == documents_.end()) throw InvalidParams{"the document " + uri + " is not open"};
  return it->second;
}

void Server::Notification(const std::string& method, const Json& params) {
  // Taken before the state is checked, as "exit" must work before "initialize" and after
  // "shutdown".
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // A notification has no id to answer to, so one out of turn is dropped silently.
  if (!initialized_ || shutDown_) return;
  try {
    if (method == "textDocument/didOpen") {
      const Json& item = params.at("textDocument");
      const std::string uri = item.at("uri");
      // Opening a document that is open already replaces its whole state.
      Open& open = documents_[uri] = Open{};
      open.document = {uri, PathOfUri(uri), item.at("text"), item.value("version", 0)};
      open.diskLineEnds = DiskLineEnds(files_, open.document);
      Changed(open);
    } else if (method == "textDocument/didChange") {
      Open& open = DocumentOf(params);
      // Marked before the changes are applied: if the second of three throws, the first one
      // stands, and the text must still be checked again.
      Changed(open);
      // The changes apply in order, each range counting in the text the one before left. A change
      // without a range replaces the whole text.
      for (const Json& change : params.at("contentChanges")) {
        const std::string text = change.at("text");
        if (change.contains("range")) {
          const Json& range = change["range"];
          ApplyChange(open.document.text, PositionOf(range.at("start")),
                      PositionOf(range.at("end")), text, encoding_);
        } else {
          open.document.text = text;
        }
      }
      // Without a version in the message the old one stays.
      open.document.version = params.at("textDocument").value("version", open.document.version);
    } else if (method == "textDocument/didSave") {
      Open& open = DocumentOf(params);
      // Saving has rewritten the file, so its line ends are looked up again, and the findings made
      // with the old ones no longer count.
      open.diskLineEnds = DiskLineEnds(files_, open.document);
      Changed(open);
    } else if (method == "textDocument/didClose") {
      // A copy, since erase destroys the document that holds the uri, and the message below still
      // needs it.
      const std::string uri = DocumentOf(params).document.uri;
      documents_.erase(uri);
      // Editors keep published findings until they are replaced, so an empty list takes them away.
      // If the uri is still in changed_, Receive passes over it.
      Send({{"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
    // Other notifications, "$/cancelRequest" among them, need nothing more.
  } catch (const InvalidParams& e) {
    log_ += "vek-lsp: " + method + ": " + e.message + "\n";
  } catch (const std::exception& e) {
    log_ += "vek-lsp: " + method + ": the parameters do not fit: " + e.what() + "\n";
  }
}

void Server::Changed(Open& open) {
  open.checked = false;
  // Each uri is kept once, in the order of first change. The list holds uris and not references,
  // as a document may be closed before the batch ends.
  if (std::find(changed_.begin(), changed_.end(), open.document.uri) == changed_.end()) {
    changed_.push_back(open.document.uri);
  }
}

const Diagnosis& Server::Diagnosed(Open& open) {
  if (!open.checked) {
    open.diagnosis = Diagnose(files_, open.document, open.diskLineEnds);
    // Set only once Diagnose has returned, so that after an exception the next call tries again.
    open.checked = true;
  }
  return open.diagnosis;
}

void Server::Publish(Open& open) {
  const Diagnosis& diagnosis = Diagnosed(open);
  // The version tells the client which state of the text the findings belong to.
  Send({{"method", "textDocument/publishDiagnostics"},
        {"params",
         {{"uri", open.document.uri},
          {"version", open.document.version},
          {"diagnostics", DiagnosticsOf(diagnosis, open.document, encoding_)}}}});
}

}  // namespace vek::lsp
