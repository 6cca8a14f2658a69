#include "check/check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "check/edit_distance.h"
#include "instructions/dispatch.h"
#include "instructions/generate/parameter_instructions.h"
#include "instructions/settings/settings.h"
#include "run/item_list.h"
#include "run/names.h"
#include "run/run.h"

namespace vek {

namespace {

// Spellings that are no keyword but are often written for one.
struct Spelling {
  std::string_view written;
  std::string_view keyword;
};
constexpr Spelling kSpellings[] = {{"colour", "color"}, {"centre", "center"}};

// A word that may be a keyword written wrong: letters and digits, at least one letter, three
// characters or more (shorter ones are too close to too much).
bool IsCandidate(std::string_view word) {
  if (word.size() < 3) return false;
  bool letter = false;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') {
      letter = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return letter;
}

// The keyword that word (lower case) is most likely meant to be; empty when none is close.
std::string_view Suggestion(std::string_view word) {
  if (!IsCandidate(word)) return {};
  std::string_view best;
  int bestDistance = 3;
  auto consider = [&](std::string_view name, std::string_view keyword) {
    if (name.size() < 3) return;
    const int limit = std::min(word.size(), name.size()) >= 6 ? 2 : 1;
    const int d = EditDistance(word, name);
    if (d <= limit && d < bestDistance) {
      best = keyword;
      bestDistance = d;
    }
  };
  for (const Spelling& s : kSpellings) consider(s.written, s.keyword);
  for (const DispatchRow& row : DispatchTable()) {
    for (std::string_view k : row.keywords) consider(k, k);
  }
  return best;
}

// The number the action makes of an item, as it converts it; nullopt when the conversion stops
// the run with "Overflow".
std::optional<double> Converted(ItemKind kind, std::string_view text) {
  try {
    const double v = NumberValue(text);
    switch (kind) {
      case ItemKind::kInteger:
        return ToInteger(v);
      case ItemKind::kWideInteger:
        return ToInteger32(v);
      case ItemKind::kSingle:
        return ToSingle(v);
      case ItemKind::kFeet:
        return ZOffset(v);
      default:
        return v;
    }
  } catch (const FatalStop&) {
    return std::nullopt;
  }
}

bool IsNumberKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::kInteger:
    case ItemKind::kWideInteger:
    case ItemKind::kReal:
    case ItemKind::kSingle:
    case ItemKind::kFeet:
      return true;
    default:
      return false;
  }
}

bool HasFixedRange(const ItemRule& rule) {
  return rule.low != ItemRule{}.low || rule.high != ItemRule{}.high;
}

bool InRange(const ItemRule& rule, double v) { return v >= rule.low && v <= rule.high; }

// An item or name as a finding shows it: on one line, and not too long.
std::string Quoted(std::string_view text) {
  constexpr size_t kLongest = 40;
  std::string shown;
  for (char c : text.substr(0, kLongest)) {
    shown += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  }
  if (text.size() > kLongest) shown += "...";
  return "'" + shown + "'";
}

// A file name as one word of a shell command to copy: as it stands where the shell takes it so,
// else in single quotes; never taken for an option.
std::string ShellWord(std::string_view name) {
  static constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-=:@%,";
  std::string word = name.starts_with('-') ? "./" : "";
  if (!name.empty() && name.find_first_not_of(kPlain) == std::string_view::npos) {
    return word + std::string(name);
  }
  word += '\'';
  for (char c : name) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + '\'';
}

std::string DirectoryPart(std::string_view name) {
  const size_t separator = name.find_last_of("\\/");
  return separator == std::string_view::npos ? std::string()
                                             : std::string(name.substr(0, separator));
}

bool IsFileName(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

std::string NoFileName(std::string_view what, std::string_view name) {
  return "the " + std::string(what) + " file name " + Quoted(name) +
         " holds a NUL character: the run stops with \"Bad file name\"";
}

std::string Counted(int n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// What an instruction takes, as a finding names it: "3 values", or "2 items" when some of them
// are no number; and what one of them is.
struct Taken {
  std::string items;
  std::string_view one;
};

Taken ItemsTaken(const DispatchRow& row) {
  int count = 0;
  bool values = true;
  for (const ItemRule& rule : row.items) {
    if (rule.kind == ItemKind::kNone) break;
    ++count;
    values = values && IsNumberKind(rule.kind);
  }
  return {Counted(count, values ? "value" : "item"), values ? "a value" : "an item"};
}

class Checker {
 public:
  Checker(FileSystem& files, std::string_view commandFileName, std::string_view data,
          FileLookups lookups)
      : files_(files),
        commandFileName_(commandFileName),
        data_(data.substr(0, data.find('\x1a'))),
        lookups_(lookups) {
    std::string_view word = commandFileName;
    if (word.size() >= 4 && word.substr(word.size() - 4) == ".DAT") word.remove_suffix(4);
    c_.commandWord = word;
  }

  std::vector<CheckFinding> Findings() {
    if (Load()) {
      for (int slot = 1; slot <= c_.itemCount;) slot = Dispatch(slot) + 1;
    }
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    return std::move(findings_);
  }

 private:
  CheckFinding& Add(const CheckPlace& at, Severity severity, std::string text) {
    return Stop(at, CheckFinding::kNoStop, std::move(text), false, severity);
  }
  // An error at which the run stops, surely or depending on what the files hold.
  CheckFinding& Stop(const CheckPlace& at, int slot, std::string text, bool surely = true,
                     Severity severity = Severity::kError) {
    CheckFinding& f = findings_.emplace_back();
    f.line = at.line;
    f.severity = severity;
    f.text = std::move(text);
    f.stopSlot = slot;
    f.surely = surely;
    f.begin = at.begin;
    f.end = at.end;
    return f;
  }
  // The item at a slot as the second place of a finding, when one stands there.
  void Relate(CheckFinding& f, int slot, std::string_view what) const {
    if (slot <= 0) return;
    f.related = At(slot);
    f.relatedText = what;
  }
  bool Exists(std::string_view name, EntryKind kind) {
    return lookups_ == FileLookups::kNone || files_.Lookup(name) == kind;
  }

  // Loads the items as start-up does; false when no instruction would run.
  bool Load() {
    ItemReader reader(data_);
    ItemListLoad load;
    try {
      load = LoadItemList(c_, reader, /*lookPastEnd=*/true, &spans_);
    } catch (const FatalStop& stop) {
      // An item too long to keep: the run reads no further, and no instruction runs.
      Stop({reader.line(), reader.span().begin, reader.span().begin}, 0,
           "an item longer than 64 KiB begins here: the run stops with \"" +
               std::string(FailureText(stop.failure)) + "\" before any instruction");
      return false;
    }
    if (const size_t bareLineFeed = FirstBareLineFeed(data_);
        bareLineFeed != std::string_view::npos) {
      const int line = LineAt(bareLineFeed);
      static constexpr std::string_view kLineFeed =
          "this line ends with LF alone; lines of a command file must end with CR LF";
      const std::string mend = "; mend the file with: sed -i 's/\\r*$/\\r/' " +
                               ShellWord(files_.ResolvedName(commandFileName_));
      const bool warning = load.end != ListEnd::kEndOfFile;
      Add({line}, warning ? Severity::kWarning : Severity::kError,
          std::string(kLineFeed) +
              (warning ? ", else the items on either side of the LF run together"
                       : ", else 'END' is never found") +
              mend)
          .topic = CheckTopic::kLineEnds;
    }
    switch (load.end) {
      case ListEnd::kEndOfFile:
        Stop({LastLine()}, 0,
             "the command file has no 'END' item: the run stops with \"Input past end of file\" "
             "before any instruction")
            .topic = CheckTopic::kNoEnd;
        for (int slot = 1; slot < static_cast<int>(spans_.size()); ++slot) {
          const std::string& text = c_.items[static_cast<size_t>(slot)];
          if (LowerCase(TrimBlanks(text)) == "end") {
            Add(At(slot), Severity::kNote,
                Quoted(text) + " does not end the list: only 'END' or 'end' does");
          }
        }
        return false;
      case ListEnd::kTooMany:
        Stop(At(kItemSlots), 0, "more than 499 items before 'END': no instruction runs");
        return false;
      case ListEnd::kEndItem:
        break;
    }
    if (load.afterEndLine != 0) {
      Add({load.afterEndLine}, Severity::kNote, "the items after 'END' are ignored");
    }
    return true;
  }

  // The command file's line of the item at slot.
  int Line(int slot) const { return c_.itemLines[static_cast<size_t>(slot)]; }
  // Where the item at slot stands.
  CheckPlace At(int slot) const {
    const ItemSpan span = spans_[static_cast<size_t>(slot)];
    return {Line(slot), span.begin, span.end};
  }

  int LineAt(size_t position) const {
    return 1 + static_cast<int>(std::count(data_.begin(), data_.begin() + position, '\n'));
  }

  int LastLine() const {
    const int lines = static_cast<int>(std::count(data_.begin(), data_.end(), '\n'));
    return data_.empty() || data_.back() != '\n' ? lines + 1 : lines;
  }

  // The item at a slot as an action receives it: the END item, then empty texts, past the list.
  std::string_view ItemText(int slot) const {
    if (slot <= c_.itemCount + 1) return c_.items[static_cast<size_t>(slot)];
    return {};
  }

  // Checks the item at slot as the loop would dispatch it; returns the last slot it takes.
  int Dispatch(int slot) {
    const int line = Line(slot);
    const std::string_view written = TrimBlanks(c_.items[static_cast<size_t>(slot)]);
    const std::string keyword = LowerCase(written);
    const bool firstOnLine = slot == 1 || Line(slot - 1) != line;
    const DispatchRow* row = FindDispatchRow(keyword);
    if (row == nullptr) {
      if (firstOnLine) commentSlot_ = slot;
      Comment(slot, written, keyword);
      return slot;
    }
    if (!firstOnLine && commentSlot_ > 0 && Line(commentSlot_) == line) {
      Relate(Add(At(slot), Severity::kWarning,
                 Quoted(written) +
                     " runs as an instruction: the commas of the comment this line begins with "
                     "split it into items (put the comment in double quotes)"),
             commentSlot_, "the comment begins here");
    }
    return Instruction(*row, slot, written);
  }

  void Comment(int slot, std::string_view written, std::string_view keyword) {
    const std::string_view suggestion = Suggestion(keyword);
    if (suggestion.empty()) return;
    Add(At(slot), Severity::kWarning,
        Quoted(written) + " is no keyword and will be taken as a comment; did you mean " +
            Quoted(suggestion) + "?")
        .replacement = suggestion;
    // The items the instruction meant would have taken are dispatched on their own.
    const DispatchRow& meant = *FindDispatchRow(suggestion);
    std::string list;
    int count = 0;
    bool allComments = true;
    int next = slot;
    for (const ItemRule& rule : meant.items) {
      if (rule.kind == ItemKind::kNone || next + 1 > c_.itemCount) break;
      ++next;
      const std::string_view text = TrimBlanks(ItemText(next));
      list += (count++ == 0 ? "" : ", ") + Quoted(text);
      if (FindDispatchRow(LowerCase(text)) != nullptr) allComments = false;
      if (rule.gates) {
        const std::optional<double> v = Converted(rule.kind, text);
        if (!v || !InRange(rule, *v)) break;
      }
    }
    if (count == 0) return;
    std::string text =
        count == 1 ? "its next item " : "its next " + std::to_string(count) + " items ";
    text += list + " will be taken ";
    if (allComments) {
      text += count == 1 ? "as a comment too" : "as comments too";
    } else {
      text += count == 1 ? "as an item of its own" : "as items of their own";
    }
    Add({Line(slot), At(slot + 1).begin, At(next).end}, Severity::kNote, std::move(text));
  }

  // Takes the argument items of an instruction; returns the last slot taken.
  int Instruction(const DispatchRow& row, int slot, std::string_view written) {
    const std::string name = Quoted(written);
    int at = slot;
    int missing = 0;
    bool inRange = true;  // every number item lies in its fixed range
    std::vector<std::pair<ItemKind, int>> names;  // and the slot of each
    for (const ItemRule& rule : row.items) {
      if (rule.kind == ItemKind::kNone) break;
      if (at >= kItemSlots) {
        Stop(At(slot), slot,
             name +
                 " takes an item beyond slot 500, the last of the item list: the run stops "
                 "with \"Subscript out of range\"");
        return at;
      }
      ++at;
      if (at > c_.itemCount) {
        ++missing;
        if (rule.gates && !InRange(rule, 0)) break;
        continue;
      }
      if (!IsNumberKind(rule.kind)) {
        names.emplace_back(rule.kind, at);
        continue;
      }
      if (!Number(row, rule, name, at, slot, inRange)) break;
    }
    if (missing > 0) {
      Add(At(slot), Severity::kError,
          name + " needs " + std::to_string(missing) + " more item" + (missing == 1 ? "" : "s") +
              ", but the command file ends");
    }
    for (const auto& [kind, nameSlot] : names) Name(kind, nameSlot, slot, name, inRange);
    Effects(row.effect, slot, name);
    return at;
  }

  // Checks a number item; false when the instruction takes no further item after it.
  bool Number(const DispatchRow& row, const ItemRule& rule, const std::string& name, int at,
              int slot, bool& inRange) {
    const std::string& text = c_.items[static_cast<size_t>(at)];
    const CheckPlace item = At(at);
    const std::optional<double> v = Converted(rule.kind, text);
    if (!v) {
      Stop(item, slot, name + " cannot take " + Quoted(text) + ": the run stops with \"Overflow\"");
      return true;
    }
    const bool inItsRange = !HasFixedRange(rule) || InRange(rule, *v);
    inRange = inRange && inItsRange;
    // A keyword where a value belongs: the instruction meant to come next is taken as the value.
    if (const std::string_view next = TrimBlanks(text); FindDispatchRow(LowerCase(next))) {
      const Taken taken = ItemsTaken(row);
      Relate(Add(At(slot), Severity::kWarning,
                 name + " takes " + taken.items + "; " + Quoted(next) +
                     " is the next instruction: " + std::string(taken.one) + " is missing"),
             at, "the next instruction");
      return !rule.gates || inItsRange;
    }
    const NumberReading reading = ReadNumber(text);
    if (!reading.digit) {
      Add(item, Severity::kWarning, Quoted(text) + " is no number: " + name + " takes it as 0");
    } else if (!reading.whole) {
      Add(item, Severity::kWarning,
          Quoted(text) + " is no number as a whole: " + name +
              " takes only the number it begins with");
    }
    if (!inItsRange) {
      std::string finding = Quoted(TrimBlanks(text)) + " is out of the range " +
                            std::to_string(rule.low) + " to " + std::to_string(rule.high) +
                            " that " + name + " accepts";
      if (rule.gates) finding += ", so it takes no further item";
      Add(item, Severity::kWarning, std::move(finding));
      return !rule.gates;
    }
    return true;
  }

  void Name(ItemKind kind, int nameSlot, int slot, const std::string& name, bool inRange) {
    const std::string_view text = ItemText(nameSlot);
    switch (kind) {
      case ItemKind::kOutputDirectory:
        names_.outputDirectory = AddTrailingBackslash(text);
        if (!c_.reportOpen) outputDirectorySlot_ = slot;
        return;
      case ItemKind::kInputDirectory:
        names_.inputDirectory = AddTrailingBackslash(text);
        return;
      case ItemKind::kLibraryDirectory:
        names_.libraryDirectory = AddTrailingBackslash(text);
        return;
      case ItemKind::kOutputName:
        names_.outputName = text;
        outputSlot_ = slot;
        return;
      case ItemKind::kInputName:
        TakeInputName(names_, c_, text);
        if (!c_.reportOpen) inputSlot_ = slot;
        return;
      case ItemKind::kCriterion:
        criterion_ = TrimBlanks(LowerCase(text));
        findSlot_ = slot;
        return;
      case ItemKind::kLibraryName:
        if (c_.reportOpen) {
          Needed(names_.libraryDirectory + std::string(text), nameSlot, slot, name, "library");
        }
        return;
      case ItemKind::kImportName:
        // The file is opened only for a class of 1 to 9.
        if (c_.reportOpen && inRange) Needed(std::string(text), nameSlot, slot, name, "import");
        return;
      case ItemKind::kExportName:
        // The file is written only when the element exists.
        if (!c_.reportOpen) return;
        if (!IsFileName(text)) {
          Stop(At(nameSlot), slot, NoFileName("export", text), false);
        } else if (ExportNameClash(files_, names_, text) != NameClash::kNone) {
          Stop(At(nameSlot), slot,
               name + " would replace the source, report or temporary file with " + Quoted(text),
               false);
        }
        exported_.emplace_back(text);
        return;
      default:
        return;
    }
  }

  // A file an instruction reads: missing is a warning, since an earlier step of the user's
  // script may make it; one an earlier "export" writes is there.
  void Needed(const std::string& path, int nameSlot, int slot, const std::string& name,
              std::string_view what) {
    const CheckPlace at = At(nameSlot);
    if (!IsFileName(path)) {
      Stop(at, slot, NoFileName(what, path));
      return;
    }
    if (const std::string_view written = WrittenFileNamed(files_, names_, path); !written.empty()) {
      Stop(at, slot,
           "the " + std::string(what) + " file " + Quoted(path) + " is the " +
               std::string(written) + " file, which the run goes on writing");
      return;
    }
    if (Exists(path, EntryKind::kFile)) return;
    for (const std::string& written : exported_) {
      if (files_.SameFile(written, path)) return;
    }
    Add(at, Severity::kWarning,
        "the " + std::string(what) + " file " + Quoted(path) + " does not exist: " + name +
            " stops the run unless it is made before");
  }

  void Effects(Effect effect, int slot, const std::string& name) {
    switch (effect) {
      case Effect::kSetting:
        return;
      case Effect::kReportSetting:
        if (c_.reportOpen) {
          Relate(Add(At(slot), Severity::kWarning, name + " after 'report' changes nothing"),
                 reportSlot_, "'report' opens the files here");
        }
        return;
      case Effect::kReport:
        return Report(slot);
      case Effect::kChange:
      case Effect::kDeletion:
      case Effect::kAddition:
      case Effect::kReading:
      case Effect::kSave:
        if (!c_.reportOpen) {
          Stop(At(slot), slot, name + " " + std::string(BeforeReport(effect)) + " before 'report'");
        } else if (effect == Effect::kSave) {
          // After a deletion the answer to the save question may end the save before the guards.
          CreatedFileClashes(slot, !deletion_);
        } else if (effect == Effect::kDeletion) {
          deletion_ = true;
        }
        return;
      case Effect::kLineChange:
      case Effect::kAreaChange:
        return Selection(effect == Effect::kLineChange, slot, name);
    }
  }

  static std::string_view BeforeReport(Effect effect) {
    switch (effect) {
      case Effect::kAddition:
        return "adds to the scenery";
      case Effect::kReading:
        return "reads the scenery";
      case Effect::kSave:
        return "writes the created file";
      default:
        return "changes the scenery";
    }
  }

  void Report(int slot) {
    const CheckPlace at = At(slot);
    if (c_.reportOpen) {
      Relate(Add(at, Severity::kWarning, "'report' again is skipped: the report is already done"),
             reportSlot_, "the report is done here");
      return;
    }
    c_.reportOpen = true;
    reportSlot_ = slot;
    FileSettings& f = names_;
    const NameClash reportClash = ReportNameClash(files_, f);
    f.inputName = f.inputDirectory + f.inputName;
    f.temporaryName = TemporaryName(f.outputDirectory);
    const std::string& source = f.inputName;
    static constexpr std::string_view kSourceNamed = "the source file is named here";
    if (f.reportName.empty()) {
      Stop(at, slot, "'report' comes before any 'input': there is no source file");
      return;
    }
    if (reportClash != NameClash::kNone) {
      Relate(Stop(at, slot,
                  "the report file " + Quoted(files_.ResolvedName(f.reportName)) +
                      " would replace the source file"),
             inputSlot_, kSourceNamed);
      return;
    }
    if (!f.outputDirectory.empty() && !Exists(f.outputDirectory, EntryKind::kDirectory)) {
      Relate(Stop(at, slot, "the output directory " + Quoted(f.outputDirectory) + " does not exist"),
             outputDirectorySlot_, "the output directory is set here");
      return;
    }
    f.outputName = f.outputDirectory + f.outputName;
    if (f.outputName == f.outputDirectory) {
      // With an output directory the name is that directory's, which no file can take either.
      Stop(at, slot, "'report' comes before any 'output': there is no created file",
           f.outputDirectory.empty());
      return;
    }
    if (CreatedFileClashes(slot)) return;
    if (SourceNameClash(files_, f) != NameClash::kNone) {
      Relate(Stop(at, slot, "the source file " + Quoted(source) + " is the temporary file"),
             inputSlot_, kSourceNamed);
      return;
    }
    if (!Exists(source, EntryKind::kFile)) {
      Relate(Stop(at, slot, "'report' cannot find the source file " + Quoted(source)), inputSlot_,
             kSourceNamed);
    }
  }

  // The guards of the created file's name, at the report and again at every save.
  bool CreatedFileClashes(int slot, bool surely = true) {
    const std::string& created = names_.outputName;
    if (created.empty()) return false;  // the report stopped already
    std::string text;
    const std::string directory = DirectoryPart(created);
    if (!IsFileName(created)) {
      text = NoFileName("created", created);
    } else if (const NameClash clash = CreatedNameClash(files_, names_);
               clash == NameClash::kCreatedIsSource) {
      text = "the created file " + Quoted(created) + " would replace the source file";
    } else if (clash == NameClash::kCreatedIsRunFile) {
      text = "the created file " + Quoted(created) + " would replace the report or temporary file";
    } else if (!directory.empty() && !Exists(directory, EntryKind::kDirectory)) {
      text = "the directory of the created file " + Quoted(created) + " does not exist";
    } else {
      return false;
    }
    Relate(Stop(At(slot), slot, std::move(text), surely), outputSlot_,
           "the created file is named here");
    return true;
  }

  void Selection(bool lines, int slot, const std::string& name) {
    const CheckPlace at = At(slot);
    static constexpr std::string_view kFound = "the criterion is set here";
    if (criterion_ == "number") {
      if (!c_.reportOpen) Stop(at, slot, name + " changes the scenery before 'report'");
    } else if (criterion_ == "color" || (!lines && criterion_ == "range")) {
      if (!c_.reportOpen) {
        Add(at, Severity::kWarning, name + " before 'report' finds no element and changes nothing");
      }
    } else if (criterion_ == "range") {
      Relate(Stop(at, slot,
                  name + " cannot choose lines by 'range'; 'find' takes 'number' or 'color'"),
             findSlot_, kFound);
    } else {
      std::string text = name + " needs a 'find' criterion of 'number'" +
                         (lines ? "" : ", 'range'") + " or 'color'";
      if (!criterion_.empty()) text += ", not " + Quoted(criterion_);
      for (std::string_view meant : {"number", "range", "color"}) {
        if (CriterionMeant(criterion_, meant)) text += "; did you mean " + Quoted(meant) + "?";
      }
      Relate(Stop(at, slot, std::move(text)), findSlot_, kFound);
    }
  }

  static bool CriterionMeant(std::string_view word, std::string_view criterion) {
    if (!IsCandidate(word)) return false;
    for (const Spelling& s : kSpellings) {
      if (s.keyword == criterion && EditDistance(word, s.written) <= 1) return true;
    }
    return EditDistance(word, criterion) <= 1;
  }

  FileSystem& files_;
  std::string commandFileName_;
  std::string_view data_;
  const FileLookups lookups_;
  CommandState c_;  // the item list as the run would load it, and reportOpen
  std::vector<ItemSpan> spans_;  // where each item of the list stands, by slot
  std::vector<CheckFinding> findings_;
  int commentSlot_ = 0;  // the comment item that began the latest line begun by one
  // The slots of the instructions a finding may point back to; 0 for none yet.
  int reportSlot_ = 0;
  int inputSlot_ = 0;
  int outputSlot_ = 0;
  int outputDirectorySlot_ = 0;
  int findSlot_ = 0;

  // What the run would hold at the item being checked, beside the item list.
  bool deletion_ = false;  // a "delete" after the report
  FileSettings names_;
  std::string criterion_;
  std::vector<std::string> exported_;
};

}  // namespace

std::vector<CheckFinding> CheckCommandFile(FileSystem& files, std::string_view commandFileName,
                                           std::string_view data, FileLookups lookups) {
  return Checker(files, commandFileName, data, lookups).Findings();
}

int RunCheck(Platform& platform, std::string_view commandFileName) {
  // What the file system remembers of names holds for one check, as for one run.
  platform.files.ForgetNames();
  const std::string name(commandFileName);
  // Named as it is on disk, so that an editor finds the lines.
  const std::string shown = platform.files.ResolvedName(name);
  std::string data;
  std::unique_ptr<File> file;
  FileError error = platform.files.Open(name, OpenMode::kRead, &file);
  uint64_t length = 0;
  if (error == FileError::kNone) error = file->Length(&length);
  if (error == FileError::kNone) {
    data.resize(length);
    size_t got = 0;
    error = file->ReadAt(0, {reinterpret_cast<uint8_t*>(data.data()), data.size()}, &got);
    data.resize(got);
  }
  if (file) (void)file->Close();
  if (error != FileError::kNone) {
    platform.console.Write(shown + ": error: " + FailureText(FailureFor(error)) + "\n");
    return 2;
  }

  const std::vector<CheckFinding> findings = CheckCommandFile(platform.files, name, data);
  if (findings.empty()) return 0;
  int errors = 0;
  int warnings = 0;
  std::string out;
  for (const CheckFinding& f : findings) {
    static constexpr std::string_view kLabels[] = {"error", "warning", "note"};
    errors += f.severity == Severity::kError ? 1 : 0;
    warnings += f.severity == Severity::kWarning ? 1 : 0;
    out += shown + ":" + std::to_string(f.line) + ": " +
           std::string(kLabels[static_cast<size_t>(f.severity)]) + ": " + f.text + "\n";
  }
  out += shown + ": " + Counted(errors, "error") + ", " + Counted(warnings, "warning") + "\n";
  platform.console.Write(out);
  return errors + warnings > 0 ? 1 : 0;
}

}  // namespace vek
