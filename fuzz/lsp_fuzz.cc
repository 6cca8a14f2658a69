// Fuzz target: the language server's message reader and request handling on any bytes of its
// standard input, after an "initialize" of its own. Fed whole or in pieces the reader cuts the
// same messages, none longer than it keeps; the server answers every request exactly once
// (a body that is no JSON with a parse error) until "exit", and never throws.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lsp/framing.h"
#include "lsp/json.h"
#include "lsp/server.h"
#include "testkit/memory_platform.h"

namespace vek {

namespace {

using lsp::Frame;
using lsp::Json;

std::vector<Frame> Frames(std::string_view bytes, size_t step) {
  lsp::MessageReader reader;
  std::vector<Frame> frames;
  for (size_t at = 0; at < bytes.size() || at == 0; at += step) {
    reader.Feed(bytes.substr(at, step));
    while (std::optional<Frame> frame = reader.Next()) frames.push_back(std::move(*frame));
    if (bytes.empty()) break;
  }
  return frames;
}

bool SameFrames(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].body != b[i].body) return false;
  }
  return true;
}

}  // namespace

int FuzzMessageReader(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Frame> whole = Frames(bytes, bytes.size() + 1);
  const size_t step = size == 0 ? 1 : 1 + data[0] % 13;
  if (!SameFrames(whole, Frames(bytes, step))) return fuzz::Broken("pieces cut other messages");

  MemoryFileSystem fs;
  fs.AddFile("/w/A.SCN", SmallScenery());
  lsp::Server server(fs);
  server.Receive(
      {{Frame::Kind::kBody, R"({"jsonrpc":"2.0","id":"fuzz","method":"initialize","params":{}})"}});
  (void)server.TakeOutput();
  for (const Frame& frame : whole) {
    if (frame.body.size() > lsp::kMaxBodyBytes) return fuzz::Broken("a body longer than kept");
    if (server.exited()) break;
    // A request (or what is no JSON) is answered once, with its id.
    const Json message = Json::parse(frame.body, nullptr, false);
    const bool request =
        frame.kind == Frame::Kind::kBody &&
        (message.is_discarded() ||
         (message.is_object() && message.contains("method") && message.contains("id") &&
          (message["id"].is_number_integer() || message["id"].is_string())));
    server.Receive({frame});
    int answers = 0;
    for (const std::string& body : server.TakeOutput()) {
      const Json sent = Json::parse(body, nullptr, false);
      if (sent.is_discarded()) return fuzz::Broken("a message sent that is no JSON");
      if (sent.contains("id") && !sent.contains("method")) {
        ++answers;
        if (request && !message.is_discarded() && sent["id"] != message["id"]) {
          return fuzz::Broken("an answer with another id");
        }
      }
    }
    if (request && answers != 1) return fuzz::Broken("a request not answered exactly once");
  }
  return 0;
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzMessageReader(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
