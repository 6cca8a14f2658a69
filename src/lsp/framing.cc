/*
 * Cuts a byte stream into messages, each a header with a Content-Length followed by a body of that
 * many bytes. Feed adds bytes in pieces of any size, and Next gives one frame or nothing until
 * more arrive; since one Feed can complete several messages, Next is to be called until it gives
 * nothing. The reader is in a header, in a body, skipping an oversized body or looking for the
 * next header after a broken one, and its members keep that state between calls.
 */
#include "lsp/framing.h"

#include <algorithm>

namespace vek::lsp {

namespace {

constexpr std::string_view kLengthName = "content-length";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of a Content-Length: decimal digits only; nullopt for anything else or more than
// fits a size.
std::optional<size_t> Length(std::string_view value) {
  // The limit of 12 characters keeps the sum below 10^12, which cannot overflow a 64-bit size.
  if (value.empty() || value.size() > 12) return std::nullopt;
  size_t length = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  return length;
}

// Where the header ends (after its empty line), and how long that ending is.
std::pair<size_t, size_t> HeaderEnd(std::string_view buffer) {
  const size_t crlf = buffer.find("\r\n\r\n");
  const size_t lf = buffer.find("\n\n");
  // The ending that comes first wins, so that a blank line inside a body already received is not
  // taken for the header's end.
  if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf)) {
    return {crlf, 4};
  }
  return {lf, 2};
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) {
  // The rest of an oversized body is dropped on arrival and never reaches the buffer.
  if (skipping_ > 0) {
    const size_t skipped = std::min(skipping_, bytes.size());
    skipping_ -= skipped;
    bytes.remove_prefix(skipped);
  }
  buffer_.append(bytes);
}

std::optional<Frame> MessageReader::Next() {
  if (skipping_ > 0) return std::nullopt;
  if (!inBody_) return Header();
  if (buffer_.size() < bodyLength_) return std::nullopt;
  Frame frame{Frame::Kind::kBody, buffer_.substr(0, bodyLength_)};
  buffer_.erase(0, bodyLength_);
  inBody_ = false;
  return frame;
}

std::optional<Frame> MessageReader::Header() {
  if (resynchronising_) {
    Resynchronise(0);
    // With fewer bytes than the name has, a match may be only its beginning, so the search is
    // repeated when more arrive.
    resynchronising_ = buffer_.size() < kLengthName.size();
    if (resynchronising_) return std::nullopt;
  }
  const auto [end, ending] = HeaderEnd(buffer_);
  if (end == std::string::npos) {
    if (buffer_.size() <= kMaxHeaderBytes) return std::nullopt;
    return Broken();
  }
  std::optional<size_t> length;
  bool broken = end > kMaxHeaderBytes;
  for (std::string_view rest = std::string_view(buffer_).substr(0, end);
       !broken && !rest.empty();) {
    const size_t lineEnd = rest.find('\n');
    const std::string_view line = rest.substr(0, lineEnd);
    rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      broken = true;
    } else if (EqualNoCase(Trim(line.substr(0, colon)), kLengthName)) {
      // Other header lines need only a colon; if the length is given twice, the last one counts.
      length = Length(Trim(line.substr(colon + 1)));
      broken = !length;
    }
  }
  if (broken || !length) return Broken();
  buffer_.erase(0, end + ending);
  if (*length > kMaxBodyBytes) {
    // Of a body of which 30 bytes have arrived, those 30 go now and the remainder is left to Feed.
    const size_t dropped = std::min(*length, buffer_.size());
    buffer_.erase(0, dropped);
    skipping_ = *length - dropped;
    return Frame{Frame::Kind::kTooLarge, {}};
  }
  bodyLength_ = *length;
  inBody_ = true;
  // The body may already be in the buffer; a length of 0 gives an empty frame at once.
  return Next();
}

// Starting at 1 gives up at least one byte; from 0 a broken header that begins with the name would
// match itself again and again.
Frame MessageReader::Broken() {
  // What follows up to the next header line is no message: neither this header nor its body.
  Resynchronise(1);
  resynchronising_ = buffer_.size() < kLengthName.size();
  return {Frame::Kind::kBrokenHeader, {}};
}

void MessageReader::Resynchronise(size_t from) {
  // A header line begins the next message; the bytes before it belong to none.
  for (size_t at = from; at < buffer_.size(); ++at) {
    // At the end of the buffer a part of the name is enough: a final "Cont" is kept, as the rest
    // may follow.
    const size_t left = std::min(kLengthName.size(), buffer_.size() - at);
    if (EqualNoCase(std::string_view(buffer_).substr(at, left), kLengthName.substr(0, left))) {
      buffer_.erase(0, at);
      return;
    }
  }
  buffer_.clear();
}

std::string FrameMessage(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace vek::lsp
