/*
 * Renders a file that has already been read, either as text or as JSON, by appending to one
 * string. DumpText and DumpJson write the opening and pick a writer by kind; the writers share the
 * helpers for element lines, hex lines and gaps. In the text, the hex lines carry the bytes, the
 * words around them are mainly for people, and a line that starts with # is passed over by the
 * assembler. The offsets flag only adds positions, so the text assembles to the same bytes with or
 * without it.
 */
#include "tools/dump.h"

#include "scenery/encoding.h"
#include "tools/dump_fields.h"

namespace vek {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kAssembleNote =
    "; vek-dump --assemble TEXT OUTPUT writes the file again";

// Fills the four digits from the right, taking the lowest four bits each time: 300 is 12C in
// hexadecimal and gives "012C:". Only the low 16 bits show. The colon is what lets the assembler
// recognise the label and skip it.
std::string Label4(uint32_t offset) {
  std::string label = "0000:";
  for (int i = 3; i >= 0; --i, offset >>= 4)
    label[static_cast<size_t>(i)] = kHexDigits[offset & 15];
  return label;
}

std::string HexString(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) text += HexByte(b);
  return text;
}

// Bytes in lines of 16 pairs, each led by the offset of its first byte from base.
void HexLines(std::string& out, std::string_view indent, std::span<const uint8_t> bytes,
              uint32_t base) {
  // base changes the labels, not the bytes taken: 20 bytes with base 34 give a line of 16 labelled
  // 0022: and a line of 4 labelled 0032:. An empty span writes nothing.
  for (size_t at = 0; at < bytes.size(); at += 16) {
    out += indent;
    out += Label4(base + static_cast<uint32_t>(at));
    for (size_t k = at; k < std::min(bytes.size(), at + 16); ++k) {
      out += ' ';
      out += HexByte(bytes[k]);
    }
    out += '\n';
  }
}

// Keeps the label up to its first blank, so the name stays one word in the element and chain
// lines. A label without a blank is kept whole, because find then returns npos.
std::string ClassName(int cls) {
  std::string_view label = kClassLayouts[static_cast<size_t>(cls)].label;
  return std::string(label.substr(0, label.find(' ')));
}

// The element line: "element", who the element is, its fields and the check value that tells
// the assembler which of them were edited (dump_fields.h).
struct At {
  // While this is false, AddAt leaves the position out and offset has no effect.
  bool shown = false;
  uint32_t offset = 0;
};

void AddAt(std::string& line, At at) {
  if (at.shown) line += "  at " + std::to_string(at.offset);
}

std::string ElementLine(std::string_view who, int cls, std::span<const uint8_t> bytes, At at,
                        bool check) {
  std::string line = "element";
  if (!who.empty()) line.append(" ").append(who);
  AddAt(line, at);
  // The same string is printed and handed to CheckValue. The check has to cover the fields exactly
  // as they stand in the line, or an unedited element would look edited.
  const std::string fields = FieldsText(RecordFields(cls, bytes));
  line += "  " + fields;
  // Left out for the # lines of a scenery in file order: the assembler skips those, so there is no
  // edit to detect.
  if (check) line += "  check " + CheckValue(bytes, fields);
  return line;
}

std::string Who(const DumpedRecord& r) {
  return ClassName(r.cls) + " [" + std::to_string(r.cls) + "] #" + std::to_string(r.number);
}

// The assembler reads no further than the chain number; the name, the count and the positions can
// go stale in an edited text without harm.
std::string ChainLine(const DumpedScenery& s, int cls, bool offsets) {
  const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
  const size_t n = chain.records.size();
  std::string line = "chain " + std::to_string(cls) + " " + ClassName(cls) + "  " +
                     std::to_string(n) + (n == 1 ? " element" : " elements");
  if (offsets) {
    line += "  at " + std::to_string(chain.start) + "  terminator at " +
            std::to_string(chain.terminator);
  }
  return line;
}

void HeaderText(const DumpedFile& file, bool offsets, std::string& out) {
  const DumpedScenery& s = file.scenery;
  const std::vector<uint8_t>& h = s.header;
  const uint16_t size = ReadUnsignedWord(h, kSizeWordOffset);
  // A size word that differs from the real length is written as a number, so that assembling gives
  // the same word back. With auto the assembler puts in the length of the file it builds, which
  // lets an edit change the length.
  const bool sizeIsAuto = size == file.fileLength;
  out += "header\n  size ";
  out += sizeIsAuto ? "auto" : std::to_string(size);
  if (offsets && sizeIsAuto) out += "  " + std::to_string(size);
  out += '\n';
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const uint16_t offset = ReadUnsignedWord(h, ChainOffsetField(cls));
    // Written one after another, each chain lands where the records before it end.
    const bool automatic = !s.inFileOrder || cls == 1;
    // In file order, only chain 1 can be auto: it begins right after the header. The other offsets
    // cannot be worked out from a raw block, so their numbers are written and the assembler
    // insists on them.
    out += "  offset " + std::to_string(cls) + " " +
           (automatic ? std::string("auto") : std::to_string(offset)) + "  " + ClassName(cls);
    if (offsets && automatic) out += " at " + std::to_string(offset);
    out += '\n';
  }
  out += "  centre";
  // One run over both coordinates, four bytes each, east first. The assembler takes just these
  // eight bytes; the readable east and north after them are not read back, so editing those
  // changes nothing.
  for (size_t k = kCentreEastOffset; k < kCentreNorthOffset + 4; ++k)
    out.append(" ").append(HexByte(h[k]));
  out += "  east " + CoordinateText(DecodeCoordinate(std::span(h).subspan<kCentreEastOffset, 4>()));
  out +=
      "  north " + CoordinateText(DecodeCoordinate(std::span(h).subspan<kCentreNorthOffset, 4>()));
  out += '\n';
  // The gap must come before the bytes past the fixed fields. The assembler goes by order, not by
  // label: the first six header bytes are the gap, and what follows belongs at 34 and later.
  HexLines(out, "  ", std::span(h).subspan(kHeaderGapOffset, kHeaderGapLength), kHeaderGapOffset);
  HexLines(out, "  ", std::span(h).subspan(kMinimumHeaderLength), kMinimumHeaderLength);
}

// The count in the heading is for the reader; the assembler takes the gap's length from the hex
// lines. An empty gap needs no line at all.
void GapText(std::string& out, std::span<const uint8_t> gap, std::string_view after, At at) {
  if (gap.empty()) return;
  out += "  gap  " + std::to_string(gap.size()) + " bytes after the " + std::string(after);
  AddAt(out, at);
  out += '\n';
  HexLines(out, "    ", gap, 0);
}

void SceneryText(const DumpedFile& file, bool offsets, std::string& out) {
  const DumpedScenery& s = file.scenery;
  HeaderText(file, offsets, out);
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
    out += '\n';
    if (s.inFileOrder) {
      // The bytes come in the raw block below; the elements are listed for people only.
      out += "# " + ChainLine(s, cls, true) + '\n';
      for (const DumpedRecord& r : chain.records) {
        // The position is shown here even when offsets were not asked for, since it is what links
        // a listed element to its bytes in the raw block.
        out += "#   " + ElementLine(Who(r), r.cls, r.bytes, {true, r.position}, false) + '\n';
      }
      continue;
    }
    out += ChainLine(s, cls, offsets) + '\n';
    for (const DumpedRecord& r : chain.records) {
      out += "  " + ElementLine(Who(r), r.cls, r.bytes, {offsets, r.position}, true) + '\n';
      HexLines(out, "    ", r.bytes, 0);
    }
    // The gap starts one byte after the terminator: with the terminator at 120, it is at 121.
    GapText(out, chain.gap, "terminator", {offsets, chain.terminator + 1});
  }
  if (s.inFileOrder) {
    // The raw lines are labelled from the header's length, so their labels are file offsets.
    // Record and gap lines count from 0 instead.
    const uint32_t from = static_cast<uint32_t>(s.header.size());
    out += "\nraw  " + std::to_string(s.afterHeader.size()) + " bytes in file order from offset " +
           std::to_string(from) + ": the chains overlap or are out of class order\n";
    HexLines(out, "  ", s.afterHeader, from);
  }
}

// Where a patch writes, in the record's own offsets: which of its bytes land in the record.
std::string PatchPlace(const LibraryPatch& patch, size_t width, size_t tableOffset) {
  const auto first = static_cast<size_t>(patch.offset);
  if (first < kLibraryRecordOffset || first >= tableOffset) {
    return "not placed: offset " + std::to_string(first) +
           (first < kLibraryRecordOffset ? " lies before the record" : " lies past the record");
  }
  // Clips the write to the end of the record. With a record of 48 bytes the table is at 50; a
  // write of 4 bytes at offset 48 places 2 of them, at record bytes 46 to 47, and the last 2 fall
  // past the record.
  const size_t placed = std::min(width, tableOffset - first);
  const size_t k = first - kLibraryRecordOffset;
  std::string place = placed == 1 ? "at record byte " + std::to_string(k)
                                  : "at record bytes " + std::to_string(k) + " to " +
                                        std::to_string(k + placed - 1);
  if (placed < width) {
    place += "; the last " + std::to_string(width - placed) + " fall past the record";
  }
  return place;
}

// A patch code as the text writes it: its letter, or the number of a custom value.
std::string CodeText(uint8_t code) {
  return code <= 20 ? std::to_string(code) : std::string(1, static_cast<char>(code));
}

std::string PatchWrites(uint8_t code) {
  // The code must be one that FindPatchCode knows, because its result is used directly. The same
  // holds where the width is looked up.
  std::string writes(FindPatchCode(code)->writes);
  if (code <= 20) writes += " " + std::to_string(code);
  return writes;
}

void LibraryText(const DumpedFile& file, bool offsets, std::string& out) {
  const DumpedLibrary& lib = file.library;
  if (lib.record.empty()) {
    // Written as a # line, so the assembler sees no element and puts the table directly behind the
    // offset word.
    out += "# no record: the patch table follows its offset word\n";
  } else {
    out += "  " + ElementLine("", 0, lib.record, {offsets, kLibraryRecordOffset}, true) + '\n';
    HexLines(out, "    ", lib.record, 0);
  }
  for (const LibraryPatch& p : lib.layout.patches) {
    const size_t width = FindPatchCode(p.code)->width;
    out += "  patch " + CodeText(p.code) + " " + std::to_string(p.offset) + "  " +
           PatchWrites(p.code) + ", " + std::to_string(width) +
           (width == 1 ? " byte " : " bytes ") + PatchPlace(p, width, lib.layout.tableOffset) +
           '\n';
  }
  const auto end = static_cast<uint32_t>(lib.layout.endCode);
  out += "  end";
  AddAt(out, {offsets, end});
  out += '\n';
  GapText(out, lib.gap, "end code", {offsets, end + 1});
}

void ExportText(const DumpedFile& file, std::string& out) {
  if (file.exported.empty()) {
    // A # line again: the text then assembles to a file of no bytes.
    out += "# no element: the file is empty, as the export of a deleted element is\n";
    return;
  }
  // No position is given, as the element is the whole file and begins at 0.
  out += "  " + ElementLine("", 0, file.exported, {}, true) + '\n';
  HexLines(out, "    ", file.exported, 0);
}

// The members of an element's JSON object: its fields, then its bytes.
std::string ElementMembers(int cls, std::span<const uint8_t> bytes) {
  std::string out;
  // Each field can end in a comma because "bytes" always follows. f.json goes in unquoted, so it
  // must already be a complete JSON value.
  for (const Field& f : RecordFields(cls, bytes)) out += JsonString(f.key) + ": " + f.json + ", ";
  return out + "\"bytes\": " + JsonString(HexString(bytes));
}

// A missing record becomes null rather than an object with empty bytes, so a script can tell the
// two apart.
std::string ElementJson(std::span<const uint8_t> bytes) {
  return bytes.empty() ? "null" : "{" + ElementMembers(0, bytes) + "}";
}

void SceneryJson(const DumpedFile& file, std::string& out) {
  const DumpedScenery& s = file.scenery;
  const std::vector<uint8_t>& h = s.header;
  out += "  \"inFileOrder\": " + std::string(s.inFileOrder ? "true" : "false") + ",\n";
  out += "  \"header\": {\"length\": " + std::to_string(h.size()) +
         ", \"sizeWord\": " + std::to_string(ReadUnsignedWord(h, kSizeWordOffset)) +
         ", \"chainOffsets\": [";
  for (int cls = 1; cls <= kClassCount; ++cls) {
    // The header's words are given as stored, never as "auto"; each chain's own start is listed
    // separately below.
    out += (cls > 1 ? ", " : "") + std::to_string(ReadUnsignedWord(h, ChainOffsetField(cls)));
  }
  out += "], \"centreEast\": " +
         JsonNumber(DecodeCoordinate(std::span(h).subspan<kCentreEastOffset, 4>())) +
         ", \"centreNorth\": " +
         JsonNumber(DecodeCoordinate(std::span(h).subspan<kCentreNorthOffset, 4>())) +
         ", \"bytes\": " + JsonString(HexString(h)) + "},\n";
  out += "  \"chains\": [\n";
  for (int cls = 1; cls <= kClassCount; ++cls) {
    const DumpedChain& chain = s.chains[static_cast<size_t>(cls)];
    out += "    {\"class\": " + std::to_string(cls) + ", \"name\": " + JsonString(ClassName(cls)) +
           ", \"offset\": " + std::to_string(chain.start) +
           ", \"terminator\": " + std::to_string(chain.terminator) +
           ", \"elements\": " + std::to_string(chain.records.size()) +
           ", \"gap\": " + JsonString(HexString(chain.gap)) + "}" + (cls < kClassCount ? "," : "") +
           "\n";
  }
  out += "  ],\n  \"elements\": [";
  // One flag for all chains: the comma depends on whether an element has been written yet, not on
  // the class, since the first chains may be empty.
  bool first = true;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    for (const DumpedRecord& r : s.chains[static_cast<size_t>(cls)].records) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "    {\"class\": " + std::to_string(r.cls) +
             ", \"name\": " + JsonString(ClassName(r.cls)) +
             ", \"number\": " + std::to_string(r.number) +
             ", \"offset\": " + std::to_string(r.position) + ", " + ElementMembers(r.cls, r.bytes) +
             "}";
    }
  }
  // With no element at all the array closes on the same line as "[]".
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"afterHeader\": " + JsonString(HexString(s.afterHeader)) + "\n";
}

void LibraryJson(const DumpedFile& file, std::string& out) {
  const DumpedLibrary& lib = file.library;
  // The library's element uses class 0, as its text line does, and carries the same fields.
  out += "  \"element\": " + ElementJson(lib.record) + ",\n";
  out += "  \"patchTable\": " + std::to_string(lib.layout.tableOffset) + ",\n";
  out += "  \"patches\": [";
  for (size_t k = 0; k < lib.layout.patches.size(); ++k) {
    const LibraryPatch& p = lib.layout.patches[k];
    out += std::string(k == 0 ? "\n" : ",\n") + "    {\"code\": " + JsonString(CodeText(p.code)) +
           ", \"offset\": " + std::to_string(p.offset) +
           ", \"width\": " + std::to_string(FindPatchCode(p.code)->width) +
           ", \"writes\": " + JsonString(PatchWrites(p.code)) + "}";
  }
  out += lib.layout.patches.empty() ? "],\n" : "\n  ],\n";
  out += "  \"endCode\": " + std::to_string(lib.layout.endCode) + ",\n";
  out += "  \"gap\": " + JsonString(HexString(lib.gap)) + "\n";
}

}  // namespace

std::string_view KindWord(DumpKind kind) {
  // Indexed by the enum's value, so the order must follow DumpKind. The assembler matches these
  // same words at the start of a line, and a changed word has to change there too.
  static constexpr std::string_view kWords[] = {"scenery", "library", "export"};
  return kWords[static_cast<size_t>(kind)];
}

std::string DumpText(const DumpedFile& file, bool offsets) {
  // In DumpKind's order as well. This description and the note share the first line with the kind
  // word, the only part of it that is read back.
  static constexpr std::string_view kWhat[] = {"a scenery file", "a library object file",
                                               "an export file"};
  std::string out = std::string(KindWord(file.kind)) + "  text of " +
                    std::string(kWhat[static_cast<size_t>(file.kind)]) +
                    std::string(kAssembleNote) + "\n";
  switch (file.kind) {
    case DumpKind::kScenery:
      SceneryText(file, offsets, out);
      break;
    case DumpKind::kLibrary:
      LibraryText(file, offsets, out);
      break;
    case DumpKind::kExport:
      ExportText(file, out);
      break;
  }
  return out;
}

std::string DumpJson(const DumpedFile& file) {
  std::string out = "{\n  \"format\": \"vek-dump\",\n  \"formatVersion\": 1,\n";
  out += "  \"file\": " + JsonString(KindWord(file.kind)) + ",\n";
  out += "  \"fileLength\": " + std::to_string(file.fileLength) + ",\n";
  // Each branch ends with its last member and no comma, because the closing brace comes right
  // after it.
  switch (file.kind) {
    case DumpKind::kScenery:
      SceneryJson(file, out);
      break;
    case DumpKind::kLibrary:
      LibraryJson(file, out);
      break;
    case DumpKind::kExport:
      out += "  \"element\": " + ElementJson(file.exported) + "\n";
      break;
  }
  return out + "}\n";
}

}  // namespace vek
