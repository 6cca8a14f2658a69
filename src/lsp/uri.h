// The file a document's URI names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek::lsp {

// The path of a "file:" URI, its escapes decoded; nullopt for any other URI, or one whose path
// could name no file (a NUL, a host other than the local one).
std::optional<std::string> PathOfUri(std::string_view uri);

}  // namespace vek::lsp
