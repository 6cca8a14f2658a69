/*
 * Checks that message bodies are cut out of a byte stream in the same way however the bytes
 * arrive. A table pairs each stream with the frames expected from it, and Read drives a fresh
 * MessageReader over that stream, draining it after every piece. Each stream is fed whole, byte by
 * byte and in sevens, so that headers and bodies are split at many places. A last test checks the
 * writing side.
 */
#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::lsp {
namespace {

using Kind = Frame::Kind;

std::string Framed(std::string_view body) { return FrameMessage(body); }

// The frames of a stream fed in pieces of step bytes.
std::vector<std::pair<Kind, std::string>> Read(std::string_view stream, size_t step) {
  MessageReader reader;
  std::vector<std::pair<Kind, std::string>> frames;
  for (size_t at = 0; at < stream.size(); at += step) {
    // substr cuts the last piece to what is left, so step need not divide the stream's size, but
    // it must be above 0.
    reader.Feed(stream.substr(at, step));
    while (std::optional<Frame> f = reader.Next()) frames.emplace_back(f->kind, f->body);
  }
  return frames;
}

TEST(MessageReaderTest, CutsMessagesAndSkipsWhatIsNone) {
  // One byte over the limit: the header is well formed and only the size is refused.
  const std::string tooLarge = "Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n";
  struct Case {
    const char* name;
    std::string stream;
    std::vector<std::pair<Kind, std::string>> frames;
  };
  const Case cases[] = {
      {"two messages", Framed("{}") + Framed("[1]"), {{Kind::kBody, "{}"}, {Kind::kBody, "[1]"}}},
      {"other headers, any case, blanks",
       "content-type: application/vscode-jsonrpc\r\nCONTENT-LENGTH:  2 \r\n\r\n{}",
       {{Kind::kBody, "{}"}}},
      {"LF alone ends the header too", "Content-Length: 2\n\n{}", {{Kind::kBody, "{}"}}},
      {"an empty body",
       "Content-Length: 0\r\n\r\n" + Framed("{}"),
       {{Kind::kBody, ""}, {Kind::kBody, "{}"}}},
      {"no Content-Length",
       "Content-Type: x\r\n\r\n{}" + Framed("{}"),
       {{Kind::kBrokenHeader, ""}, {Kind::kBody, "{}"}}},
      {"a length that is no number",
       "Content-Length: 2x\r\n\r\n{}" + Framed("{}"),
       {{Kind::kBrokenHeader, ""}, {Kind::kBody, "{}"}}},
      {"a line without a colon",
       "Content-Length: 2\r\nnonsense\r\n\r\n{}" + Framed("{}"),
       {{Kind::kBrokenHeader, ""}, {Kind::kBody, "{}"}}},
      {"a body without a header",
       "{\"id\":1}" + Framed("{}"),
       {{Kind::kBrokenHeader, ""}, {Kind::kBody, "{}"}}},
      {"a body too large to keep",
       tooLarge + std::string(kMaxBodyBytes + 1, 'x') + Framed("{}"),
       {{Kind::kTooLarge, ""}, {Kind::kBody, "{}"}}},
      {"a header that never ends",
       std::string(kMaxHeaderBytes + 1, 'h') + Framed("{}"),
       {{Kind::kBrokenHeader, ""}, {Kind::kBody, "{}"}}},
      {"a message not yet whole",
       Framed("{}") + "Content-Length: 5\r\n\r\n{",
       {{Kind::kBody, "{}"}}},
  };
  for (const Case& c : cases) {
    for (size_t step : {c.stream.size(), size_t{1}, size_t{7}}) {
      EXPECT_EQ(Read(c.stream, step), c.frames) << c.name << " in steps of " << step;
    }
  }
}

TEST(MessageReaderTest, FramesWhatItReads) {
  // The length counts bytes, not characters: this body has 9 characters, but its é takes two
  // bytes, which makes 10.
  EXPECT_EQ(FrameMessage("{\"a\":\"\xc3\xa9\"}"), "Content-Length: 10\r\n\r\n{\"a\":\"\xc3\xa9\"}");
}

}  // namespace
}  // namespace vek::lsp
