// The findings of "vek --check" for an open document, and what the editor makes of them: its
// diagnostics and quick fixes. The one place that asks the check.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "check/check.h"
#include "lsp/document.h"
#include "lsp/json.h"
#include "lsp/positions.h"

namespace vek::lsp {

// A document larger than this gets one diagnostic and no check: a command file is read only up
// to its 500th item.
inline constexpr size_t kMaxCheckedBytes = 1024 * 1024;

struct Diagnosis {
  // The text checked: the document's with every line ending in CR LF, as VEK needs it saved;
  // positions in it are the document's.
  std::string text;
  std::vector<CheckFinding> findings;
  bool tooLarge = false;
};

// What the line ends of a document's file on disk give: the check's finding for a LF alone, as
// VEK will read the file, or none. Read when the document is opened or saved.
std::optional<CheckFinding> DiskLineEnds(FileSystem& files, const Document& document);

// Checks a document as "vek --check" would in a run started in its directory: the files it names
// are looked up there, and not at all for a document that is no file on disk.
Diagnosis Diagnose(FileSystem& files, const Document& document,
                   const std::optional<CheckFinding>& diskLineEnds);

Json DiagnosticsOf(const Diagnosis& diagnosis, const Document& document, PositionEncoding encoding);

// The quick fixes of the findings whose places meet [start, end].
Json QuickFixes(const Diagnosis& diagnosis, const Document& document, Position start, Position end,
                PositionEncoding encoding);

// The directory a document's file lies in, for the names a run started there would look up.
std::string DirectoryOf(const std::string& path);

}  // namespace vek::lsp
