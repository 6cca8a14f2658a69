// Reading the files vek-dump shows (dump.h): a scenery through the report's walk, a library object
// file as the "library" instruction reads it, an export file as "import" takes it; and which of
// them a file is.
#include <optional>

#include "base/items.h"
#include "base/span_file.h"
#include "scenery/encoding.h"
#include "scenery/records.h"
#include "scenery/store.h"
#include "scenery/walk.h"
#include "tools/dump.h"

namespace vek {

namespace {

// Receives the elements as WalkChains reports them and copies their bytes into the chain of their
// class. It holds a view of the bytes and a reference to the scenery, so both must outlive the
// walk. When the walk stops at damage, the records seen up to there are already in the scenery.
class Collector : public ChainVisitor {
 public:
  Collector(std::span<const uint8_t> bytes, DumpedScenery& scenery)
      : bytes_(bytes), scenery_(scenery) {}
  FileError Element(const WalkedRecord& r) override {
    const auto from = bytes_.begin() + r.position;
    // Positions are offsets into the same bytes the walk reads through SpanFile: position 100 with
    // length 12 copies bytes 100 to 111. No range is checked here, so the walk must report records
    // that lie wholly within the bytes.
    scenery_.chains[static_cast<size_t>(r.cls)].records.push_back(
        {r.cls, r.number, r.position, std::vector<uint8_t>(from, from + r.length)});
    return FileError::kNone;
  }
  void ChainEnd(int cls, int, uint32_t terminator) override {
    scenery_.chains[static_cast<size_t>(cls)].terminator = terminator;
  }

 private:
  std::span<const uint8_t> bytes_;
  DumpedScenery& scenery_;
};

// Returns an empty text on success, otherwise the damage message. The header comes first because
// the walk needs it; the walk then fills in records and terminators, and the starts and gaps are
// worked out from both.
std::string ReadScenery(std::span<const uint8_t> bytes, DumpedScenery& scenery) {
  SpanFile file(bytes);
  SceneryHeader header;
  Collector collector(bytes, scenery);
  if (SceneryDamage damage = ReadSceneryHeader(file, header)) return DamageMessage(damage);
  if (SceneryDamage damage = WalkChains(file, header, collector)) return DamageMessage(damage);

  scenery.header.assign(bytes.begin(), bytes.begin() + header.chainStart(1));
  for (int cls = 1; cls <= kClassCount; ++cls) {
    scenery.chains[static_cast<size_t>(cls)].start = header.chainStart(cls);
  }
  // Looks for a chain that does not start beyond the terminator of the class before it. With class
  // 1's terminator at 500, a class 2 start of 501 is in sequence with no gap, while 500 or 300
  // sets inFileOrder.
  for (int cls = 2; cls <= kClassCount; ++cls) {
    const DumpedChain& before = scenery.chains[static_cast<size_t>(cls - 1)];
    if (scenery.chains[static_cast<size_t>(cls)].start <= before.terminator) {
      scenery.inFileOrder = true;
    }
  }
  // Such chains have no usable gaps between them, so everything from class 1's start to the end is
  // kept as one block and the gaps stay empty. The records collected by the walk remain in their
  // chains.
  if (scenery.inFileOrder) {
    scenery.afterHeader.assign(bytes.begin() + header.chainStart(1), bytes.end());
    return {};
  }
  for (int cls = 1; cls <= kClassCount; ++cls) {
    DumpedChain& chain = scenery.chains[static_cast<size_t>(cls)];
    // A gap runs from behind the terminator to the next class's start, for the last class to the
    // end of the file. Terminator 500 and next start 510 give bytes 501 to 509. The check above
    // ensures that the range does not run backwards between classes.
    const size_t gapEnd =
        cls < kClassCount ? scenery.chains[static_cast<size_t>(cls + 1)].start : bytes.size();
    chain.gap.assign(bytes.begin() + chain.terminator + 1, bytes.begin() + gapEnd);
  }
  return {};
}

// Cuts the file by the offsets in the layout, so nothing is copied until the layout has been
// accepted. The bytes from tableOffset up to and including endCode are not copied; the caller has
// just what the layout keeps of them.
std::string ReadLibrary(std::span<const uint8_t> bytes, DumpedLibrary& library) {
  std::string damage = ReadLibraryLayout(bytes, library.layout);
  if (!damage.empty()) return "damaged library object file: " + damage;
  library.record.assign(bytes.begin() + kLibraryRecordOffset,
                        bytes.begin() + static_cast<std::ptrdiff_t>(library.layout.tableOffset));
  library.gap.assign(bytes.begin() + static_cast<std::ptrdiff_t>(library.layout.endCode + 1),
                     bytes.end());
  return {};
}

// Words the refusal of an export file after ReadDumpedBytes has rejected it. The tests go from
// general to specific: the length word is read once the file is known to be long enough to have
// one. The 32,767 is written out, so it must change together with kMaxBodyLength.
std::string ExportDamage(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxBodyLength) return "more bytes than an element holds (32,767)";
  if (bytes[0] != kRecordStart) return "it begins with " + HexByte(bytes[0]) + ", not 3E (\">\")";
  if (bytes.size() < kMinimumRecordLength) return "it ends inside the record's length word";
  return "the length word says " + std::to_string(ReadUnsignedWord(bytes, kLengthOffset)) +
         ", the file has " + std::to_string(bytes.size()) + " bytes";
}

// The kind a file's name gives it, by the extension after its last dot.
std::optional<DumpKind> KindOfName(std::string_view name) {
  // A dot in a directory name is no extension: in "maps.old/field" the last dot is at 4 and the
  // slash at 8, so the name gives no kind.
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  const std::string extension = LowerCase(name.substr(dot + 1));
  if (extension == "scn") return DumpKind::kScenery;
  if (extension == "lib") return DumpKind::kLibrary;
  if (extension == "exp") return DumpKind::kExport;
  return std::nullopt;
}

// For bytes of no kind, the kind they look most like, whose message says what is wrong: an
// element's start in front of an export file's record or a library object's.
DumpKind LikelyKind(std::span<const uint8_t> bytes) {
  // The size is tested before either byte is looked at, so an empty file falls through to scenery.
  if (!bytes.empty() && bytes[0] == kRecordStart) return DumpKind::kExport;
  if (bytes.size() > kLibraryRecordOffset && bytes[kLibraryRecordOffset] == kRecordStart) {
    return DumpKind::kLibrary;
  }
  return DumpKind::kScenery;
}

}  // namespace

// Starts from a fresh DumpedFile, so nothing of an earlier failed attempt remains; the trial loop
// in ReadDumpedFile passes the same object several times. After a failure, kind and fileLength are
// still set.
std::string ReadDumpedBytes(std::span<const uint8_t> bytes, DumpKind kind, DumpedFile& dumped) {
  dumped = DumpedFile();
  dumped.kind = kind;
  dumped.fileLength = bytes.size();
  switch (kind) {
    case DumpKind::kScenery:
      return ReadScenery(bytes, dumped.scenery);
    case DumpKind::kLibrary:
      return ReadLibrary(bytes, dumped.library);
    case DumpKind::kExport:
      if (!IsStorableBody(bytes) || bytes.size() > kMaxBodyLength) {
        return "damaged export file: " + ExportDamage(bytes);
      }
      dumped.exported.assign(bytes.begin(), bytes.end());
      return {};
  }
  return {};
}

// A known extension settles the kind, and its message is returned even if the bytes would suit
// another kind. Without one, the kinds are tried in turn.
std::string ReadDumpedFile(File& file, std::string_view name, DumpedFile& dumped) {
  const std::optional<DumpKind> named = KindOfName(name);
  uint64_t length = 0;
  if (FileError e = file.Length(&length); e != FileError::kNone) {
    SceneryDamage damage;
    damage.kind = SceneryDamage::Kind::kFileError;
    damage.error = e;
    return DamageMessage(damage);
  }
  // No file of any kind is longer than a scenery: the report's word for one that is too long.
  if (length > kMaximumFileLength && named.value_or(DumpKind::kScenery) == DumpKind::kScenery) {
    SceneryHeader header;
    return DamageMessage(ReadSceneryHeader(file, header));
  }
  // One byte above the limit is enough to keep an overlong library or export file recognisably too
  // long without loading all of it: with a limit of 100, a file of 5000 bytes is read as 101.
  std::vector<uint8_t> bytes(std::min<uint64_t>(length, kMaximumFileLength + 1));
  size_t got = 0;
  if (FileError e = file.ReadAt(0, bytes, &got); e != FileError::kNone) {
    SceneryDamage damage;
    damage.kind = SceneryDamage::Kind::kFileError;
    damage.error = e;
    return DamageMessage(damage);
  }
  bytes.resize(got);
  if (named) return ReadDumpedBytes(bytes, *named, dumped);
  // The first kind that reads without a message wins, and since no further call follows, dumped
  // keeps its contents.
  for (DumpKind kind : {DumpKind::kScenery, DumpKind::kLibrary, DumpKind::kExport}) {
    if (ReadDumpedBytes(bytes, kind, dumped).empty()) return {};
  }
  return ReadDumpedBytes(bytes, LikelyKind(bytes), dumped);
}

}  // namespace vek
