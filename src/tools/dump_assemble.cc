/*
 * Turns the text form back into the bytes of a file. Run feeds the lines one at a time; the first
 * word of a line picks the action, and the current part decides whether that action is allowed and
 * where hex bytes go. A record stays open until the next structural line or the end of the text,
 * and is then checked and given its edited fields. Once all lines are in, the builder lays out the
 * pieces, fills in the words that depend on lengths, and reads the result back as a test. An error
 * at any step is thrown with its line number and becomes the result's message.
 */
#include "tools/dump_assemble.h"

#include <array>
#include <optional>

#include "base/items.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/store.h"
#include "tools/dump_fields.h"

namespace vek {

namespace {

// Fields of the header the text gives, with the line that gave each.
struct HeaderWord {
  int line = 0;                   // 0: not given
  std::optional<uint32_t> value;  // nullopt: auto
};

struct TextRecord {
  int line = 0;
  // A copy, since Run reuses its line buffer and the record's bytes arrive on later lines.
  std::string elementLine;  // its annotation may be written into the bytes
  std::vector<uint8_t> bytes;
};

struct TextChain {
  std::vector<TextRecord> records;
  std::vector<uint8_t> gap;
  int gapLine = 0;
};

// Thrown by Fail and caught in Run, so it does not leave the assembler.
struct Failed {
  int line;
  std::string message;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The tokens are views into line and last no longer than it does. "  0010: 3E 0A" gives three.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

std::optional<uint8_t> ByteToken(std::string_view t) {
  // Exactly two digits, so "3E" is 3 * 16 + 14 = 62, while "3" and "03E" are refused.
  if (t.size() != 2 || HexValue(t[0]) < 0 || HexValue(t[1]) < 0) return std::nullopt;
  return static_cast<uint8_t>(HexValue(t[0]) * 16 + HexValue(t[1]));
}

// One or more hexadecimal digits and a colon. The value is never used: bytes land in the order
// they are written, so lines can be added or removed without numbering the labels again.
bool IsOffsetLabel(std::string_view t) {
  if (t.size() < 2 || t.back() != ':') return false;
  for (char c : t.substr(0, t.size() - 1)) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

// A decimal number from 0 to limit.
std::optional<uint32_t> Number(std::string_view t, uint32_t limit) {
  // Five digits at most keep n at 99999 or below, so the sum cannot overflow before it is compared
  // with limit. A longer number is refused even if it only has leading zeros.
  if (t.empty() || t.size() > 5) return std::nullopt;
  uint32_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > limit) return std::nullopt;
  return n;
}

// A patch code as the text writes it: the number of a custom value, or a letter.
std::optional<uint8_t> PatchCodeToken(std::string_view t) {
  // The number is tried first, so "7" means custom value 7 and not the character 7. A single
  // character is taken as a letter only above 20, because the codes up to 20 are written as
  // numbers.
  std::optional<uint32_t> code = Number(t, 20);
  if (!code && t.size() == 1 && t[0] > 20) code = static_cast<uint8_t>(t[0]);
  if (!code || FindPatchCode(static_cast<uint8_t>(*code)) == nullptr) return std::nullopt;
  return static_cast<uint8_t>(*code);
}

// Serves for one text: the fields build up line by line and nothing sets them back.
class Assembler {
 public:
  Assembly Run(TextLines& text);

 private:
  // Where the text is: before its first line, after a scenery's kind line, in a scenery's
  // header, chains or raw block, or in a library object's or export file's text.
  enum class Part { kStart, kScenery, kHeader, kChains, kRaw, kLibrary, kExport };

  void Line(std::string_view line);
  void Kind(std::string_view word);
  void Bytes(const std::vector<std::string_view>& tokens, size_t first);
  void HeaderField(const std::vector<std::string_view>& tokens);
  void CheckHeader();
  void StartChain(const std::vector<std::string_view>& tokens);
  void StartElement(std::string_view line);
  void Patch(const std::vector<std::string_view>& tokens);
  void CloseRecord();
  void CheckLength();
  std::vector<uint8_t> BuildScenery();
  std::vector<uint8_t> BuildLibrary();
  std::vector<uint8_t> Build();
  // [[noreturn]] is relied on: callers use a value straight after the test that fails without it,
  // and cases in Build end in this call with no break.
  [[noreturn]] void Fail(int line, std::string message) { throw Failed{line, std::move(message)}; }

  TextChain& Chain() { return chains_[static_cast<size_t>(chain_)]; }
  bool InScenery() const { return part_ == Part::kHeader || part_ == Part::kChains; }
  size_t Total() const;

  int line_ = 0;
  Part part_ = Part::kStart;
  DumpKind kind_ = DumpKind::kScenery;
  int headerLine_ = 0;
  HeaderWord size_;
  // Indexed by chain number, so entry 0 stays unused.
  std::array<HeaderWord, kClassCount + 1> offsets_{};
  int centreLine_ = 0;
  std::array<uint8_t, 8> centre_{};
  std::vector<uint8_t> headerBytes_;  // the header gap at 2, then the bytes from 34 onwards
  // A scenery's chains; a library object or export file keeps its record and gap in chain 0.
  int chain_ = 0;
  std::array<TextChain, kClassCount + 1> chains_{};
  bool inRecord_ = false;
  bool inGap_ = false;
  int rawLine_ = 0;
  std::vector<uint8_t> raw_;
  std::vector<LibraryPatch> patches_;
  int endLine_ = 0;
  size_t contentBytes_ = 0;  // records, gaps, patch entries and raw bytes so far
};

// The length of the file the text gives so far.
size_t Assembler::Total() const {
  switch (kind_) {
    case DumpKind::kScenery: {
      // The first six header bytes are the gap inside the 34 fixed bytes and must not count twice.
      // Each chain begun adds its terminator: six header bytes, 100 content bytes and nine chains
      // make 34 + 0 + 100 + 9 = 143. A raw block holds its own terminators, and chain_ is still 0
      // there.
      const size_t headerTail =
          headerBytes_.size() > kHeaderGapLength ? headerBytes_.size() - kHeaderGapLength : 0;
      return kMinimumHeaderLength + headerTail + contentBytes_ + static_cast<size_t>(chain_);
    }
    case DumpKind::kLibrary:
      // The offset word, the content and the end code: a record of 48 bytes with two patches of 3
      // bytes makes 2 + 48 + 6 + 1 = 57.
      return kLibraryRecordOffset + contentBytes_ + 1;
    case DumpKind::kExport:
      return contentBytes_;
  }
  return contentBytes_;
}

// Called after each step that adds bytes, so a text that is too long stops at the line that
// crosses the limit. The library limit is itself too long, hence >=; the other two limits are
// lengths still allowed.
void Assembler::CheckLength() {
  switch (kind_) {
    case DumpKind::kScenery:
      if (Total() > kMaximumFileLength) {
        Fail(line_, "the scenery would be longer than 65,535 bytes");
      }
      break;
    case DumpKind::kLibrary:
      if (Total() >= kLibraryLengthLimit) {
        Fail(line_, "the library object file would be 32768 bytes or more");
      }
      break;
    case DumpKind::kExport:
      if (Total() > kMaxBodyLength) {
        Fail(line_, "the export file would be longer than an element (32,767 bytes)");
      }
      break;
  }
}

void Assembler::Bytes(const std::vector<std::string_view>& tokens, size_t first) {
  // The part decides first, then an open gap or record. Those two are never open together, as a
  // gap line closes the record before it.
  std::vector<uint8_t>* target = nullptr;
  if (part_ == Part::kHeader) {
    target = &headerBytes_;
  } else if (part_ == Part::kRaw) {
    target = &raw_;
  } else if (inGap_) {
    target = &Chain().gap;
  } else if (inRecord_) {
    target = &Chain().records.back().bytes;
  } else if (part_ == Part::kStart || part_ == Part::kScenery) {
    Fail(line_, "bytes before the header");
  } else {
    Fail(line_, "bytes outside an element (an element line begins each record)");
  }
  // Each remaining token must be a byte, so a hex line cannot carry a remark.
  for (size_t k = first; k < tokens.size(); ++k) {
    std::optional<uint8_t> b = ByteToken(tokens[k]);
    if (!b) {
      Fail(line_, Quote(tokens[k]) + " is not a byte (two hexadecimal digits)");
    }
    target->push_back(*b);
    // Header bytes are left out because Total counts them from headerBytes_.
    if (part_ != Part::kHeader) ++contentBytes_;
  }
  CheckLength();
}

void Assembler::HeaderField(const std::vector<std::string_view>& tokens) {
  const std::string_view key = tokens[0];
  if (part_ != Part::kHeader) Fail(line_, std::string(key) + " belongs in the header");
  if (key == "centre") {
    if (centreLine_ != 0) Fail(line_, "a second centre line");
    for (size_t k = 0; k < centre_.size(); ++k) {
      // A missing token fails like a bad one. Tokens after the eighth are not looked at, which is
      // how the readable coordinates on the same line pass.
      std::optional<uint8_t> b = k + 1 < tokens.size() ? ByteToken(tokens[k + 1]) : std::nullopt;
      if (!b) Fail(line_, "centre needs its eight bytes");
      centre_[k] = *b;
    }
    centreLine_ = line_;
    return;
  }
  // Both keys share the code below and differ in where the value stands: token 1 in "size auto",
  // token 2 in "offset 3 auto".
  HeaderWord* word = &size_;
  size_t valueAt = 1;
  if (key == "offset") {
    std::optional<uint32_t> cls = tokens.size() > 1 ? Number(tokens[1], kClassCount) : std::nullopt;
    if (!cls || *cls == 0) Fail(line_, "offset needs a chain number from 1 to 9");
    word = &offsets_[*cls];
    valueAt = 2;
  }
  const std::string name =
      key == "offset" ? "offset " + std::string(tokens[1]) : std::string("size");
  if (word->line != 0) Fail(line_, "a second " + name + " line");
  if (tokens.size() <= valueAt) Fail(line_, name + " needs auto or a number");
  // For auto, value stays nullopt and the builder supplies the number.
  if (tokens[valueAt] != "auto") {
    word->value = Number(tokens[valueAt], kMaximumFileLength);
    if (!word->value) Fail(line_, name + " needs auto or a number from 0 to 65535");
  }
  // Marks the word as given, for the test for a second line and for CheckHeader.
  word->line = line_;
}

// Runs when the header ends, at the first chain, a raw block or the end of the text. What is
// missing has no line of its own, so the header line is reported.
void Assembler::CheckHeader() {
  auto lacks = [this](const std::string& what) { Fail(headerLine_, "the header has no " + what); };
  if (size_.line == 0) lacks("size line");
  for (int cls = 1; cls <= kClassCount; ++cls) {
    if (offsets_[static_cast<size_t>(cls)].line == 0)
      lacks("offset " + std::to_string(cls) + " line");
  }
  if (centreLine_ == 0) lacks("centre line");
  // Only too few bytes are an error: those beyond the six belong after the fixed fields.
  if (headerBytes_.size() < kHeaderGapLength) {
    Fail(headerLine_, "the header gives " + std::to_string(headerBytes_.size()) +
                          " of its six bytes at offsets 2 to 7");
  }
}

void Assembler::CloseRecord() {
  // With no record open this does nothing, so callers need not ask first.
  if (!inRecord_) return;
  inRecord_ = false;
  TextRecord& r = Chain().records.back();
  // The order of these tests matters: each makes sure of the bytes that the next one reads, down
  // to the length word.
  if (r.bytes.empty()) Fail(r.line, "the element has no bytes");
  if (r.bytes[0] != kRecordStart) {
    Fail(r.line, "a record begins with 3E (\">\"), this one with " + HexByte(r.bytes[0]));
  }
  if (r.bytes.size() < static_cast<size_t>(kMinimumRecordLength)) {
    Fail(r.line, "a record holds at least 3 bytes: \">\" and its length word");
  }
  // The word must agree with the bytes as written, before any edited field is applied. It is
  // signed, so a record above 32,767 bytes cannot match.
  const int16_t word = ReadSignedWord(r.bytes, kLengthOffset);
  if (word < 0 || static_cast<size_t>(word) != r.bytes.size()) {
    Fail(r.line, "the length word says " + std::to_string(word) + ", the record has " +
                     std::to_string(r.bytes.size()) + " bytes");
  }
  const size_t before = r.bytes.size();
  // chain_ is the class by which the line's fields are read, so a record must be closed before
  // chain_ moves on. The call may change the length of the bytes.
  if (std::string problem = ApplyElementLine(chain_, r.elementLine, r.bytes); !problem.empty()) {
    Fail(r.line, problem);
  }
  // Replaces the old length in the count: with 130 content bytes, a record that grows from 30 to
  // 34 leaves 134.
  contentBytes_ = contentBytes_ - before + r.bytes.size();
  // CheckLength reports line_, but the growth comes from the element line, so that line stands in
  // for the call. If it fails, line_ is not restored, which does not matter because the error
  // carries its own line.
  const int saved = line_;
  line_ = r.line;
  CheckLength();
  line_ = saved;
}

void Assembler::StartChain(const std::vector<std::string_view>& tokens) {
  if (!InScenery()) {
    Fail(line_, part_ == Part::kRaw ? "chains cannot follow a raw block"
                : part_ == Part::kStart || part_ == Part::kScenery
                    ? "a chain before the header"
                    : "a chain belongs in a scenery's text");
  }
  // Only the step out of the header needs this; for later chains the header has already been
  // checked.
  if (part_ == Part::kHeader) CheckHeader();
  // Before chain_ changes, since the open record is found and read through it.
  CloseRecord();
  inGap_ = false;
  std::optional<uint32_t> cls = tokens.size() > 1 ? Number(tokens[1], 99) : std::nullopt;
  if (!cls || static_cast<int>(*cls) != chain_ + 1) {
    Fail(line_, chain_ == kClassCount ? "a scenery has nine chains"
                                      : "chain " + std::to_string(chain_ + 1) + " comes next");
  }
  part_ = Part::kChains;
  ++chain_;
  // A new chain adds a terminator even if it holds no elements.
  CheckLength();
}

void Assembler::StartElement(std::string_view line) {
  if (part_ == Part::kChains) {
    // A gap lies after the terminator, so no record of the same chain can follow it.
    if (inGap_) Fail(line_, "an element after the gap of chain " + std::to_string(chain_));
    CloseRecord();
    // Tested before the record is added, so element 600 is still accepted.
    if (Chain().records.size() == static_cast<size_t>(kMaxElements)) {
      Fail(line_, "chain " + std::to_string(chain_) + " holds more than 600 elements");
    }
  } else if (part_ == Part::kLibrary || part_ == Part::kExport) {
    if (!Chain().records.empty()) Fail(line_, "a second element: the file holds one record");
    // Patch offsets are checked against the record's length, which must therefore be settled
    // before the first patch.
    if (!patches_.empty() || endLine_ != 0 || inGap_) {
      Fail(line_, "the element comes before the patch table");
    }
  } else {
    Fail(line_, "an element outside a chain");
  }
  // The bytes start empty; hex lines fill them until CloseRecord.
  Chain().records.push_back({line_, std::string(line), {}});
  inRecord_ = true;
}

void Assembler::Patch(const std::vector<std::string_view>& tokens) {
  if (part_ != Part::kLibrary) Fail(line_, "a patch belongs in a library object's text");
  if (endLine_ != 0 || inGap_) Fail(line_, "a patch after the end of the patch table");
  // Closing the record can change its length, and the table offset below depends on the final one.
  CloseRecord();
  const std::optional<uint8_t> code = tokens.size() > 1 ? PatchCodeToken(tokens[1]) : std::nullopt;
  if (!code) {
    Fail(line_, "a patch needs its code: 1 to 20, or one of N n E e A a r s h p b x y z");
  }
  // The table follows the offset word and the record: 48 bytes put it at 50, and with no record it
  // is at 2.
  const size_t tableOffset =
      kLibraryRecordOffset + (Chain().records.empty() ? 0 : Chain().records[0].bytes.size());
  // The limit of 32767 is what lets the value fit int16_t in the casts below. Later tokens, such
  // as the width and what the patch writes, are not read.
  const std::optional<uint32_t> offset =
      tokens.size() > 2 ? Number(tokens[2], kLibraryLengthLimit - 1) : std::nullopt;
  if (!offset || !PatchOffsetInRange(static_cast<int16_t>(*offset), tableOffset)) {
    Fail(line_, "a patch needs its file offset, from 0 to " + std::to_string(tableOffset) +
                    " (the record's bytes are 2 to " + std::to_string(tableOffset - 1) + ")");
  }
  patches_.push_back({*code, static_cast<int16_t>(*offset)});
  contentBytes_ += kPatchEntryLength;
  CheckLength();
}

void Assembler::Kind(std::string_view word) {
  // A scenery needs no kind line, as a header may open the text and kind_ starts as scenery.
  if (part_ != Part::kStart) Fail(line_, Quote(word) + " names the kind of text on its first line");
  if (word == "scenery") {
    part_ = Part::kScenery;
  } else {
    kind_ = word == "library" ? DumpKind::kLibrary : DumpKind::kExport;
    part_ = kind_ == DumpKind::kLibrary ? Part::kLibrary : Part::kExport;
  }
}

void Assembler::Line(std::string_view line) {
  const std::vector<std::string_view> tokens = Tokens(line);
  if (tokens.empty() || tokens[0][0] == '#') return;
  const std::string_view key = tokens[0];
  // Labels and bytes are tried before the keywords. None of the keywords has two characters or
  // ends in a colon, so they cannot be mistaken for either.
  if (IsOffsetLabel(key)) return Bytes(tokens, 1);
  if (ByteToken(key)) return Bytes(tokens, 0);
  if (key == "scenery" || key == "library" || key == "export") {
    Kind(key);
  } else if (key == "header") {
    if (part_ != Part::kStart && part_ != Part::kScenery) {
      Fail(line_, InScenery() || part_ == Part::kRaw ? "a second header"
                                                     : "a header belongs in a scenery's text");
    }
    part_ = Part::kHeader;
    headerLine_ = line_;
  } else if (key == "size" || key == "offset" || key == "centre") {
    HeaderField(tokens);
  } else if (key == "chain") {
    StartChain(tokens);
  } else if (key == "element") {
    StartElement(line);
  } else if (key == "patch") {
    Patch(tokens);
  } else if (key == "end") {
    if (part_ != Part::kLibrary) Fail(line_, "an end belongs in a library object's text");
    if (endLine_ != 0) Fail(line_, "a second end");
    if (inGap_) Fail(line_, "the end comes before the gap");
    CloseRecord();
    endLine_ = line_;
  } else if (key == "gap") {
    if (part_ != Part::kChains && part_ != Part::kLibrary) {
      Fail(line_, "a gap belongs in a chain or after a library object's patch table");
    }
    const std::string where =
        part_ == Part::kChains ? "chain " + std::to_string(chain_) : std::string("the file");
    // gapLine remembers that this chain has had its gap, while inGap_ says where the next bytes
    // go.
    if (inGap_ || Chain().gapLine != 0) Fail(line_, "a second gap in " + where);
    CloseRecord();
    inGap_ = true;
    Chain().gapLine = line_;
  } else if (key == "raw") {
    if (part_ == Part::kStart || part_ == Part::kScenery) {
      Fail(line_, "a raw block before the header");
    }
    if (part_ == Part::kChains) Fail(line_, "a raw block cannot follow chains");
    if (part_ == Part::kRaw) Fail(line_, "a second raw block");
    if (part_ != Part::kHeader) Fail(line_, "a raw block belongs in a scenery's text");
    // The raw block takes the place of all chains, so the header must be complete here.
    CheckHeader();
    part_ = Part::kRaw;
    rawLine_ = line_;
  } else {
    // The word is cut to 40 characters to keep the message short when a line is one long run of
    // text.
    Fail(line_, Quote(key.substr(0, 40)) + " begins no line of the text form");
  }
}

std::vector<uint8_t> Assembler::BuildScenery() {
  const int last = std::max(line_, 1);
  // The header's 34 bytes of fields, then the bytes from 34 on.
  const size_t headerLength = kMinimumHeaderLength + headerBytes_.size() - kHeaderGapLength;
  std::vector<uint8_t> file(headerLength, 0);
  std::copy_n(headerBytes_.begin(), kHeaderGapLength, file.begin() + kHeaderGapOffset);
  // The eight bytes cover both coordinates, east and then north.
  std::copy(centre_.begin(), centre_.end(), file.begin() + kCentreEastOffset);
  std::copy(headerBytes_.begin() + kHeaderGapLength, headerBytes_.end(),
            file.begin() + kMinimumHeaderLength);
  std::array<size_t, kClassCount + 1> starts{};
  if (part_ == Part::kRaw) {
    file.insert(file.end(), raw_.begin(), raw_.end());
    // Where the other chains begin inside a raw block is not known here; their offsets come from
    // the text.
    starts[1] = headerLength;
  } else {
    for (int cls = 1; cls <= kClassCount; ++cls) {
      const TextChain& c = chains_[static_cast<size_t>(cls)];
      // Noted before the records go in. With a header of 34 bytes and one record of 20 in chain 1,
      // that chain starts at 34, its terminator is at 54 and, without a gap, chain 2 starts at 55.
      starts[static_cast<size_t>(cls)] = file.size();
      for (const TextRecord& r : c.records) file.insert(file.end(), r.bytes.begin(), r.bytes.end());
      file.push_back(kTerminator);
      file.insert(file.end(), c.gap.begin(), c.gap.end());
    }
  }
  if (file.size() < kMinimumSourceLength) {
    Fail(last, "the scenery would be " + std::to_string(file.size()) +
                   " bytes; a scenery holds at least 50");
  }
  // Must wait until all chains are in, because auto means the finished length. A number is written
  // as given, even if it differs from that length.
  WriteWord(file, kSizeWordOffset, static_cast<int32_t>(size_.value.value_or(file.size())));
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const HeaderWord& word = offsets_[static_cast<size_t>(cls)];
    const size_t start = starts[static_cast<size_t>(cls)];
    size_t value = word.value.value_or(start);
    if (part_ == Part::kRaw && cls > 1) {
      if (!word.value) Fail(word.line, "with a raw block every offset but chain 1's is a number");
    } else if (value != start) {
      // Chains are laid one after another, so a number is accepted only if it equals the place
      // where the chain really begins. This also holds for chain 1 with a raw block.
      Fail(word.line, "offset " + std::to_string(cls) + " is " + std::to_string(value) +
                          ", but chain " + std::to_string(cls) + " begins at " +
                          std::to_string(start) + ": write auto");
    }
    WriteWord(file, ChainOffsetField(cls), static_cast<int32_t>(value));
  }
  return file;
}

std::vector<uint8_t> Assembler::BuildLibrary() {
  const TextChain& c = chains_[0];
  // Named so that record can refer to it for as long as the function runs.
  const std::vector<uint8_t> none;
  const std::vector<uint8_t>& record = c.records.empty() ? none : c.records[0].bytes;
  std::vector<uint8_t> file(kLibraryRecordOffset, 0);
  // The first word is the offset of the patch table: 2 + 48 = 50 for a record of 48 bytes.
  WriteWord(file, 0, static_cast<int32_t>(kLibraryRecordOffset + record.size()));
  file.insert(file.end(), record.begin(), record.end());
  for (const LibraryPatch& p : patches_) {
    file.push_back(p.code);
    // Makes room for the offset first, as WriteWord writes into bytes that are already there.
    file.resize(file.size() + 2);
    WriteWord(file, file.size() - 2, p.offset);
  }
  file.push_back(kPatchEndCode);
  file.insert(file.end(), c.gap.begin(), c.gap.end());
  return file;
}

std::vector<uint8_t> Assembler::Build() {
  const int last = std::max(line_, 1);
  switch (part_) {
    case Part::kStart:
      Fail(last, "no header: the text describes no scenery");
    case Part::kScenery:
      Fail(last, "the text ends before the header");
    case Part::kHeader:
      CheckHeader();
      Fail(last, "the text ends before chain 1");
    case Part::kChains:
      // The last record has no following line to close it, so it is checked and given its edits
      // here.
      CloseRecord();
      if (chain_ < kClassCount) {
        Fail(last, "the text ends before chain " + std::to_string(chain_ + 1));
      }
      break;
    case Part::kRaw:
    case Part::kLibrary:
    case Part::kExport:
      CloseRecord();
      break;
  }
  std::vector<uint8_t> file;
  if (kind_ == DumpKind::kScenery) {
    file = BuildScenery();
  } else if (kind_ == DumpKind::kLibrary) {
    file = BuildLibrary();
  } else if (!chains_[0].records.empty()) {
    file = chains_[0].records[0].bytes;
  }
  // The file must read back as its kind, as the report, "library" or "import" would read it.
  DumpedFile again;
  if (std::string problem = ReadDumpedBytes(file, kind_, again); !problem.empty()) {
    if (kind_ == DumpKind::kScenery) {
      problem = "the bytes do not read as a scenery: " + std::string(TrimBlanks(problem));
    }
    // With a raw block the error points to where that block begins, otherwise to the last line of
    // the text.
    Fail(rawLine_ != 0 ? rawLine_ : last, problem);
  }
  return file;
}

Assembly Assembler::Run(TextLines& text) {
  Assembly result;
  try {
    std::string line;
    while (text.Next(line)) {
      // Counted before the line is handled, so the first line is 1.
      ++line_;
      Line(line);
    }
    // Next returns false for a read error as well as at the end, so the two are told apart here.
    // The line that could not be read is the one after the last counted.
    if (!text.error.empty()) Fail(line_ + 1, text.error);
    result.bytes = Build();
  } catch (const Failed& failed) {
    result.line = failed.line;
    result.message = failed.message;
    result.bytes.clear();
  }
  // Set after a failure too, with the kind as far as the text had given it.
  result.kind = kind_;
  return result;
}

}  // namespace

bool StringLines::Next(std::string& line) {
  // A newline at the very end gives no extra empty line, but one in the middle does: "a\n\nb"
  // gives "a", "" and "b".
  if (text_.empty()) return false;
  const size_t end = text_.find('\n');
  std::string_view part = text_.substr(0, end);
  text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
  if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
  line.assign(part);
  return true;
}

// A new Assembler for each call, so nothing carries over from one text to the next.
Assembly AssembleText(TextLines& text) { return Assembler().Run(text); }

Assembly AssembleText(std::string_view text) {
  StringLines lines(text);
  return AssembleText(lines);
}

}  // namespace vek
