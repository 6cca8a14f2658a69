/*
 * Runs the command-file check on an open document and turns its findings into the JSON for
 * diagnostics and quick fixes. The check sees the disk only through a file system that refuses to
 * open, remove or clear: one rooted in the document's directory, or one without files. Diagnose
 * produces the text and the findings together, and the later functions need both from the same
 * Diagnosis, because byte offsets in a finding count in that text. DiskLineEnds is the exception:
 * it reads the file on disk itself, and its result is passed to Diagnose to be merged in.
 */
#include "lsp/diagnostics.h"

#include <algorithm>
#include <memory>

#include "base/items.h"
#include "driver/options.h"

namespace vek::lsp {

namespace {

// What the check is given: it only looks, and opens, removes and clears nothing.
class LookingOnly : public FileSystem {
 public:
  // The file pointer is left untouched, so a caller has to go by the returned error.
  FileError Open(std::string_view, OpenMode, std::unique_ptr<File>*) override {
    return FileError::kAccessError;
  }
  FileError Remove(std::string_view) override { return FileError::kAccessError; }
  FileError Clear(std::string_view, std::optional<FileAccess>*) override {
    return FileError::kAccessError;
  }
};

// Names as a run started in a directory resolves them: relative ones from that directory.
class RootedFileSystem : public LookingOnly {
 public:
  RootedFileSystem(FileSystem& inner, std::string directory)
      : inner_(inner), directory_(std::move(directory)) {}
  bool SameFile(std::string_view a, std::string_view b) override {
    return inner_.SameFile(Rooted(a), Rooted(b));
  }
  EntryKind Lookup(std::string_view name) override { return inner_.Lookup(Rooted(name)); }
  // A relative name stays relative to the directory, as a run there shows it.
  std::string ResolvedName(std::string_view name) override {
    // The prefix is cut only from names that were relative: with the directory "/work", "a.dat"
    // resolves to "/work/a.dat" and is shown as "a.dat", while a name given as "/work/a.dat" keeps
    // its full form.
    std::string resolved = inner_.ResolvedName(Rooted(name));
    const std::string prefix = directory_ + "/";
    if (Rooted(name) != name && resolved.starts_with(prefix)) resolved.erase(0, prefix.size());
    return resolved;
  }
  std::string WorkingDirectory() override { return directory_; }

 private:
  std::string Rooted(std::string_view name) const {
    // An empty name stays empty; with the directory put before it, it would name the directory
    // itself. A leading slash of either kind marks a name that is not relative.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return std::string(name);
    return directory_ + "/" + std::string(name);
  }
  // Held by reference, so the inner file system must outlive this object.
  FileSystem& inner_;
  std::string directory_;
};

// For a document that is no file: no directory to look in, and names the same when they are
// equal regardless of case.
class NoFiles : public LookingOnly {
 public:
  bool SameFile(std::string_view a, std::string_view b) override { return Name(a) == Name(b); }
  EntryKind Lookup(std::string_view) override { return EntryKind::kNone; }
  std::string ResolvedName(std::string_view name) override { return std::string(name); }
  std::string WorkingDirectory() override { return {}; }

 private:
  static std::string Name(std::string_view name) {
    std::string lower = LowerCase(name);
    // Both separators count as one: "Maps\A.DAT" and "maps/a.dat" are the same name.
    std::replace(lower.begin(), lower.end(), '\\', '/');
    return lower;
  }
};

// The command file's name as "vek NAME" in its directory gives it: "JOBS.DAT" for jobs.dat.
std::string CommandFileNameOf(const Document& document) {
  const std::string_view name = document.path ? std::string_view(*document.path) : document.uri;
  // Without a slash or colon find_last_of gives npos, and adding 1 wraps it to 0, which keeps the
  // whole name. The colon serves URIs without a path: "untitled:jobs" gives "jobs".
  return CommandFileName(name.substr(name.find_last_of("/:") + 1));
}

bool IsFileOnDisk(FileSystem& files, const Document& document) {
  return document.path && files.Lookup(*document.path) == EntryKind::kFile;
}

// The bytes of a place: its item, or the line (counted by line feeds) it names.
std::pair<size_t, size_t> Span(const CheckPlace& place, std::string_view text,
                               const LineIndex& index) {
  if (place.end > place.begin) return {place.begin, place.end};
  size_t start = 0;
  for (int line = 1; line < place.line && start < text.size(); ++line) {
    const size_t feed = text.find('\n', start);
    start = feed == std::string_view::npos ? text.size() : feed + 1;
  }
  return {start, index.LineEnd(index.PositionOf(start).line)};
}

Json DiagnosticOf(const CheckFinding& f, const Diagnosis& diagnosis, const Document& document,
                  const LineIndex& index) {
  static constexpr int kSeverities[] = {1, 2, 3};  // error, warning, information
  const auto [begin, end] = Span({f.line, f.begin, f.end}, diagnosis.text, index);
  Json diagnostic = {{"range", RangeJson(index, begin, end)},
                     {"severity", kSeverities[static_cast<size_t>(f.severity)]},
                     {"source", "vek"},
                     {"message", f.text}};
  // Lines count from 1, so a related line of 0 means that the finding has no second place.
  if (f.related.line > 0) {
    const auto [relatedBegin, relatedEnd] = Span(f.related, diagnosis.text, index);
    diagnostic["relatedInformation"] = Json::array(
        {{{"location",
           {{"uri", document.uri}, {"range", RangeJson(index, relatedBegin, relatedEnd)}}},
          {"message", f.relatedText}}});
  }
  return diagnostic;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<CheckFinding> DiskLineEnds(FileSystem& files, const Document& document) {
  if (!document.path) return std::nullopt;
  files.ForgetNames();  // the file may have been written since the last look
  std::unique_ptr<File> file;
  if (files.Open(*document.path, OpenMode::kRead, &file) != FileError::kNone) return std::nullopt;
  // One read of at most kMaxCheckedBytes: in a longer file only the line ends of that first part
  // are seen.
  std::string bytes(kMaxCheckedBytes, '\0');
  size_t got = 0;
  const FileError error =
      file->ReadAt(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, &got);
  (void)file->Close();
  // Cut to what was read, so that the zero bytes that filled the buffer are not checked as text;
  // after a failed read nothing is left.
  bytes.resize(error == FileError::kNone ? got : 0);
  if (!HasBareLineFeed(bytes)) return std::nullopt;
  // Only the line ends count here, but the mend the finding shows names the file on disk.
  RootedFileSystem rooted(files, DirectoryOf(*document.path));
  for (CheckFinding& f :
       CheckCommandFile(rooted, CommandFileNameOf(document), bytes, FileLookups::kNone)) {
    if (f.topic == CheckTopic::kLineEnds) return f;
  }
  return std::nullopt;
}

Diagnosis Diagnose(FileSystem& files, const Document& document,
                   const std::optional<CheckFinding>& diskLineEnds) {
  Diagnosis diagnosis;
  // Measured before the CRs are added. The text and findings stay empty here, and DiagnosticsOf
  // goes by the flag.
  if (document.text.size() > kMaxCheckedBytes) {
    diagnosis.tooLarge = true;
    return diagnosis;
  }
  diagnosis.text = WithCarriageReturns(document.text);
  // What the directory holds may have changed since the last look.
  files.ForgetNames();
  const std::string name = CommandFileNameOf(document);
  // A document with a path but no file there yet is checked without lookups, like one that has no
  // path.
  if (IsFileOnDisk(files, document)) {
    RootedFileSystem rooted(files, DirectoryOf(*document.path));
    diagnosis.findings = CheckCommandFile(rooted, name, diagnosis.text);
  } else {
    NoFiles none;
    diagnosis.findings = CheckCommandFile(none, name, diagnosis.text, FileLookups::kNone);
  }
  if (diskLineEnds) {
    // The offsets count in the bytes on disk, which may differ from the editor's text. Setting
    // both to 0 makes Span go by the line number instead.
    CheckFinding f = *diskLineEnds;
    f.begin = f.end = 0;  // its line, in the file on disk
    const auto after =
        std::upper_bound(diagnosis.findings.begin(), diagnosis.findings.end(), f.line,
                         [](int line, const CheckFinding& other) { return line < other.line; });
    diagnosis.findings.insert(after, std::move(f));
  }
  return diagnosis;
}

Json DiagnosticsOf(const Diagnosis& diagnosis, const Document& document,
                   PositionEncoding encoding) {
  Json diagnostics = Json::array();
  if (diagnosis.tooLarge) {
    diagnostics.push_back(
        {{"range", {{"start", PositionJson({})}, {"end", PositionJson({})}}},
         {"severity", 2},
         {"source", "vek"},
         {"message", "this document of " + std::to_string(document.text.size()) +
                         " bytes is too large to check: vek-lsp checks up to 1 MiB, and VEK reads "
                         "no more than 500 items"}});
    return diagnostics;
  }
  const LineIndex index(diagnosis.text, encoding);
  for (const CheckFinding& f : diagnosis.findings) {
    diagnostics.push_back(DiagnosticOf(f, diagnosis, document, index));
  }
  return diagnostics;
}

Json QuickFixes(const Diagnosis& diagnosis, const Document& document, Position start, Position end,
                PositionEncoding encoding) {
  Json actions = Json::array();
  const LineIndex index(diagnosis.text, encoding);
  const size_t from = index.OffsetOf(start);
  const size_t to = index.OffsetOf(end);
  for (const CheckFinding& f : diagnosis.findings) {
    const auto [begin, finish] = Span({f.line, f.begin, f.end}, diagnosis.text, index);
    // Touching is enough, since both ends count: a finding at bytes 10 to 14 is offered for a
    // cursor at 10 as well as at 14.
    if (begin > to || finish < from) continue;
    std::string title;
    Json edit;
    // A replacement goes before the END fix, and a finding that has neither gives no action.
    if (!f.replacement.empty()) {
      title = "Change to '" + f.replacement + "'";
      edit = {{"range", RangeJson(index, begin, finish)}, {"newText", f.replacement}};
    } else if (f.topic == CheckTopic::kNoEnd) {
      // Taken from the document's own text: the checked text has a CR before each LF and would
      // hide which line end the editor uses.
      const std::string_view text = document.text;
      const std::string lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
      // If the last line is not ended, a line end goes in first, so that END does not join it:
      // "stop" gets LF, END, LF, but "stop" with its line end gets only END and LF.
      const bool ended = text.empty() || text.back() == '\n' || text.back() == '\r';
      title = "Add END at the end";
      edit = {{"range", RangeJson(index, diagnosis.text.size(), diagnosis.text.size())},
              {"newText", (ended ? "" : lineEnd) + "END" + lineEnd}};
    } else {
      continue;
    }
    // The finding's diagnostic is built again in the same way as for DiagnosticsOf, so that the
    // editor can match the fix to the one it shows.
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", Json::array({DiagnosticOf(f, diagnosis, document, index)})},
                       {"edit", {{"changes", {{document.uri, Json::array({edit})}}}}}});
  }
  return actions;
}

}  // namespace vek::lsp
