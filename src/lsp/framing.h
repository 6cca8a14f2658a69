// The framing of the language server protocol: each message is a header of "Name: value" lines,
// one of them Content-Length, an empty line, and that many bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vek::lsp {

// The largest header and body the reader takes; a longer body is skipped unread.
inline constexpr size_t kMaxHeaderBytes = 4096;
inline constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

struct Frame {
  enum class Kind {
    kBody,          // body holds a whole message
    kBrokenHeader,  // a header without a usable Content-Length, skipped up to the next one
    kTooLarge,      // a body longer than kMaxBodyBytes, skipped
  };
  Kind kind = Kind::kBody;
  std::string body;
};

// Cuts a byte stream into messages. It keeps at most one header and one body, and never stands
// still: every byte fed is either part of a message or skipped.
class MessageReader {
 public:
  void Feed(std::string_view bytes);
  // The next message, or what was skipped; nullopt when more bytes are needed.
  std::optional<Frame> Next();

 private:
  std::optional<Frame> Header();
  Frame Broken();
  // Drops the bytes before the next "Content-Length" found from the offset on (keeping a
  // possible start of one at the end).
  void Resynchronise(size_t from);

  std::string buffer_;
  size_t bodyLength_ = 0;
  bool inBody_ = false;
  size_t skipping_ = 0;           // bytes of a body too large to keep, still to come
  bool resynchronising_ = false;  // the bytes up to the next header line are skipped
};

// A message with its header, ready to write.
std::string FrameMessage(std::string_view body);

}  // namespace vek::lsp
