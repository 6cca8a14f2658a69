// JSON for the protocol's messages.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"

namespace vek::lsp {

using Json = nlohmann::json;

// The message as sent. A text cut inside a character (a long item in a finding) is written with
// the replacement character instead of breaking the message.
inline std::string Dump(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

inline Json PositionJson(Position p) { return {{"line", p.line}, {"character", p.character}}; }

// The range of the bytes [begin, end) of the text the index is of.
inline Json RangeJson(const LineIndex& index, size_t begin, size_t end) {
  return {{"start", PositionJson(index.PositionOf(begin))},
          {"end", PositionJson(index.PositionOf(end))}};
}

}  // namespace vek::lsp
