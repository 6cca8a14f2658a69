// Fuzz target: a whole run of instructions from a small grammar (see run_fuzz.h) against a
// scenery, a library file and an export file taken from the input.
#include "fuzz/run_fuzz.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "instructions/dispatch.h"
#include "scenery/layout.h"
#include "testkit/builder.h"

namespace vek::fuzz {

namespace {

// Argument kinds, each a pool of values: d directory, f file name, i integer, c class, n element
// number, r real, w find criterion, q frequency, t text, v range value of setrange, a typed answer.
struct Instruction {
  // A view into text the dispatch table refers to. The grammar lives until the process ends, so
  // that text must too.
  std::string_view keyword;
  // One pool letter per argument, in the order the items are written. Each letter costs the input
  // one selector byte, so a changed string shifts how the rest of a stored input is read.
  std::string arguments;
};

// The class and element rules are compared whole, ahead of the switch on kind, because by kind
// alone they would draw from a general pool instead of their own. Text shares the final 't' with
// kNone, which Grammar filters out before it calls here.
char PoolOf(const ItemRule& rule) {
  if (rule == kClassItem) return 'c';
  if (rule == kElementItem) return 'n';
  switch (rule.kind) {
    case ItemKind::kOutputDirectory:
    case ItemKind::kInputDirectory:
    case ItemKind::kLibraryDirectory:
      return 'd';
    case ItemKind::kOutputName:
    case ItemKind::kInputName:
    case ItemKind::kLibraryName:
    case ItemKind::kImportName:
    case ItemKind::kExportName:
      return 'f';
    case ItemKind::kCriterion:
      return 'w';
    case ItemKind::kFrequency:
      return 'q';
    case ItemKind::kInteger:
      return 'i';
    case ItemKind::kWideInteger:
      return 'v';
    case ItemKind::kReal:
    case ItemKind::kSingle:
    case ItemKind::kFeet:
      return 'r';
    case ItemKind::kNone:
    case ItemKind::kText:
      break;
  }
  return 't';
}

// Every keyword of the dispatch table with the pools of its argument items, so that the grammar
// cannot name an instruction the table has not, nor give it other items. A save also takes the
// answer to its question, and is drawn twice as often as the others.
const std::vector<Instruction>& Grammar() {
  // Built on the first call and then shared. The row order is part of the input format:
  // PrepareWholeRun picks a row by byte modulo the row count, so adding or moving a row gives
  // stored inputs another meaning.
  static const std::vector<Instruction> grammar = [] {
    std::vector<Instruction> rows;
    for (const DispatchRow& row : DispatchTable()) {
      std::string arguments;
      for (const ItemRule& rule : row.items) {
        if (rule.kind != ItemKind::kNone) arguments += PoolOf(rule);
      }
      const bool save = row.effect == Effect::kSave;
      // The answer comes last, so its selector byte follows those of the items that go into the
      // command file.
      if (save) arguments += 'a';
      for (std::string_view keyword : row.keywords) {
        if (keyword.empty()) continue;
        rows.push_back({keyword, arguments});
        if (save) rows.push_back({keyword, arguments});
      }
    }
    return rows;
  }();
  return grammar;
}

constexpr std::string_view kNoAnswer = "<end of input>";
// Selectors 0xE0 to 0xFF announce 0 to 31 literal bytes, and lower ones index a pool. A pool must
// therefore stay within 224 entries, or EncodeRunInput would write an index that reads back as a
// literal.
constexpr uint8_t kRawItem = 0xE0;

// The spans point at static arrays, so they stay valid after the return. Both an entry's position
// and the pool's length matter to stored inputs, since selectors are taken modulo the length. A
// repeated entry, such as "2" among the classes, is simply drawn more often.
std::span<const std::string_view> Pool(char kind) {
  static constexpr std::string_view kDirectories[] = {"", "SUB", "SUB\\", "sub", "NODIR"};
  static constexpr std::string_view kFiles[] = {
      "A.SCN",   "B.SCN",    "C.SCN",        "E1.EXP",      "E2.EXP",  "I.EXP",
      "LIB.BGL", "MISSING",  "NODIR\\X.EXP", "SUB\\E3.EXP", "b.scn",   "a.scn",
      "SUB",     "JOBS.RPT", "vek.xxx",      "JOBS.DAT",    "lib.bgl", "SUB\\B.SCN"};
  static constexpr std::string_view kIntegers[] = {
      "0",   "1",   "2",   "3",   "4",    "5",   "6",    "7",     "8",     "9",      "10",
      "11",  "12",  "15",  "16",  "20",   "-1",  "-5",   "90",    "128",   "200",    "255",
      "256", "359", "360", "-90", "600",  "601", "1000", "32767", "32768", "-32768", "-32769",
      "0.5", "1.5", "2.5", "1e3", "&HFF", "abc", "",     "3D2",   "-0.5",  "1E40"};
  static constexpr std::string_view kClasses[] = {"1", "2", "3", "4",  "5",  "6", "7",
                                                  "8", "9", "0", "10", "-1", "2", "5"};
  static constexpr std::string_view kNumbers[] = {"1",   "2",   "3", "4",  "0", "-1",
                                                  "600", "601", "5", "12", "1", "2"};
  static constexpr std::string_view kReals[] = {
      "16384", "16400", "16400.5", "16500.25", "0",   "-16384", "-16385", "49151",
      "49152", "1e30",  "1e300",   "-1e300",   "90",  "0.5",    "abc",    "1D2",
      "1e39",  "200.4", "0.4",     "0.6",      "255", "256",    "-0.5",   "16500"};
  static constexpr std::string_view kCriteria[] = {"number", "color", "range",    "size",
                                                   "all",    "COLOR", " Number ", ""};
  static constexpr std::string_view kFrequencies[] = {
      "118.10", "109.50", "110.30", "350",     "",  "1",      "abc.de",
      "199.99", "100.00", "108.1",  "1234567", "9", "121.75", "1ab.cd"};
  static constexpr std::string_view kTexts[] = {
      "Hello",
      "",
      "Hello, world",
      "   ",
      "A message long enough to fill the radio block of a record several times over and more",
      "\"",
      "ID"};
  static constexpr std::string_view kRangeValues[] = {"0",      "128",  "-1",    "32767", "32768",
                                                      "-32769", "1e10", "70000", "abc"};
  // The missing answer stands first because an exhausted reader yields 0: an input cut off before
  // its answer types nothing.
  static constexpr std::string_view kAnswers[] = {kNoAnswer, "y", "Y", "n", "", "yes", "y,y"};
  switch (kind) {
    case 'd':
      return kDirectories;
    case 'f':
      return kFiles;
    case 'i':
      return kIntegers;
    case 'c':
      return kClasses;
    case 'n':
      return kNumbers;
    case 'r':
      return kReals;
    case 'w':
      return kCriteria;
    case 'q':
      return kFrequencies;
    case 't':
      return kTexts;
    case 'v':
      return kRangeValues;
    default:
      return kAnswers;
  }
}

// A forward cursor over bytes it does not own, so the caller's buffer must outlive it. Running out
// is not an error: single bytes read as 0 and longer reads come back short, which lets any input
// decode to some run.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return at_ >= size_; }
  uint8_t Byte() { return AtEnd() ? 0 : data_[at_++]; }
  std::vector<uint8_t> Bytes(size_t n) {
    // Clamps to what is left, so at_ cannot pass size_. With 10 bytes and at_ at 8, a request for
    // 5 returns 2.
    n = std::min(n, size_ - std::min(at_, size_));
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + n);
    at_ += n;
    return bytes;
  }
  // The length comes low byte first, as PutSection writes it: 0x05 0x01 asks for 261 bytes. Fewer
  // are returned if the input ends sooner.
  std::vector<uint8_t> Section() {
    size_t n = Byte();
    n += static_cast<size_t>(Byte()) << 8;
    return Bytes(n);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Selector 0xE3 takes the next three bytes as they are, and 0xE0 gives an empty string. Selector 9
// for a directory is 9 % 5 = 4, "NODIR".
std::string Argument(ByteReader& reader, char kind) {
  uint8_t selector = reader.Byte();
  if (selector >= kRawItem) {
    std::vector<uint8_t> bytes = reader.Bytes(selector - kRawItem);
    return std::string(bytes.begin(), bytes.end());
  }
  std::span<const std::string_view> pool = Pool(kind);
  return std::string(pool[selector % pool.size()]);
}

std::vector<uint8_t> DefaultLibrary() {
  std::vector<uint8_t> record = ElementRecord(kBuildingClass, {.range = 64, .length = 40});
  return LibraryObject(record, {{'E', 2 + 19},
                                {'N', 2 + 27},
                                {'h', 2 + 10},
                                {'r', 2 + 7},
                                {'s', 2 + 13},
                                {3, 2 + 35},
                                {'e', 2 + 36}});
}

std::vector<uint8_t> DefaultImport() {
  return ElementRecord(kPolygonClass, {.colour = 7, .length = 40});
}

// Four bytes: the file, the operation (or a size limit, or a lock held by another run), the
// error and the time from which the operation fails.
void InjectFault(MemoryFileSystem& fs, ByteReader& reader) {
  static constexpr std::string_view kNames[] = {"JOBS.DAT", "JOBS.RPT",   "vek.xxx",     "A.SCN",
                                                "B.SCN",    "E1.EXP",     "E2.EXP",      "I.EXP",
                                                "LIB.BGL",  "SUB\\B.SCN", "SUB\\vek.xxx"};
  static constexpr FileError kErrors[] = {FileError::kFileNotFound, FileError::kPathNotFound,
                                          FileError::kBadFileName, FileError::kAccessError,
                                          FileError::kDiskFull};
  // All four bytes are read before the operation is looked at, even though a lock needs only the
  // name. The program therefore starts at the same place whichever fault is chosen.
  const std::string_view name = kNames[reader.Byte() % std::size(kNames)];
  const uint8_t operation = reader.Byte() % 7;
  const FileError error = kErrors[reader.Byte() % std::size(kErrors)];
  const uint8_t when = reader.Byte();
  if (operation == 5) {
    // Limits run from 0 to 2040 in steps of 8.
    fs.LimitSize(name, uint64_t{when} * 8);
  } else if (operation == 6) {
    fs.HoldLock(name);
  } else {
    // Operations 0 to 4 are cast straight to the enum, so its order is part of the input format.
    // The count runs from 1 to 16: a byte of 15 gives 16, and 16 wraps to 1.
    fs.InjectFailure(name, static_cast<MemoryFileSystem::Operation>(operation), error,
                     when % 16 + 1);
  }
}

void PutSection(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  // The length field has two bytes, so anything beyond 65535 bytes is cut off rather than letting
  // the length wrap.
  size_t n = std::min<size_t>(bytes.size(), 0xFFFF);
  out.push_back(static_cast<uint8_t>(n & 0xFF));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
}

}  // namespace

// One entry per grammar row, so a save keyword appears twice in succession.
std::vector<std::string_view> GrammarKeywords() {
  std::vector<std::string_view> keywords;
  for (const Instruction& row : Grammar()) keywords.push_back(row.keyword);
  return keywords;
}

// The inverse of PrepareWholeRun, and the two must change together: three sections, the flag byte,
// the fault bytes if there are any, then a row byte and its arguments for each instruction.
std::vector<uint8_t> EncodeRunInput(const RunInput& input) {
  std::vector<uint8_t> out;
  PutSection(out, input.scenery);
  PutSection(out, input.library);
  PutSection(out, input.import);
  out.push_back(static_cast<uint8_t>((input.noPrefix ? 1 : 0) | (input.fault ? 2 : 0)));
  // InjectFault reads exactly four bytes, so the fault must hold four or the instructions after it
  // would be read out of step.
  if (input.fault) out.insert(out.end(), input.fault->begin(), input.fault->end());
  for (const std::vector<std::string>& instruction : input.program) {
    if (instruction.empty()) continue;
    // The search stops on the last row, so a keyword the grammar lacks is encoded as that row. A
    // doubled save keyword finds its first row.
    size_t row = 0;
    while (row + 1 < Grammar().size() && Grammar()[row].keyword != instruction[0]) ++row;
    out.push_back(static_cast<uint8_t>(row));
    std::string_view kinds = Grammar()[row].arguments;
    for (size_t k = 0; k < kinds.size(); ++k) {
      // Element 0 is the keyword, hence k + 1. A missing argument becomes empty text, and surplus
      // ones are ignored. For a save this means an empty typed answer; having none takes the text
      // of kNoAnswer.
      std::string value = k + 1 < instruction.size() ? instruction[k + 1] : std::string();
      std::span<const std::string_view> pool = Pool(kinds[k]);
      size_t index = 0;
      while (index < pool.size() && pool[index] != value) ++index;
      if (index < pool.size()) {
        out.push_back(static_cast<uint8_t>(index));
      } else {
        // Only 31 literal bytes fit the selector range, so a 40-character value outside the pool
        // loses its last 9. Longer pool texts survive because they travel as an index.
        value.resize(std::min<size_t>(value.size(), 0xFF - kRawItem));
        out.push_back(static_cast<uint8_t>(kRawItem + value.size()));
        out.insert(out.end(), value.begin(), value.end());
      }
    }
  }
  return out;
}

}  // namespace vek::fuzz

namespace vek {

// Reads the input in a fixed order and returns whether a fault was asked for. An input of no bytes
// still gives a full run: every section is empty and takes its default, the flags are 0, and the
// command file holds just the opening items.
bool fuzz::PrepareWholeRun(const uint8_t* data, size_t size, MemoryFileSystem& fs,
                           ScriptedConsole& console) {
  fuzz::ByteReader reader(data, size);
  std::vector<uint8_t> scenery = reader.Section();
  std::vector<uint8_t> library = reader.Section();
  std::vector<uint8_t> import = reader.Section();
  fs.AddDirectory("SUB");
  // Only an empty section takes the default; a single byte already counts as a whole scenery.
  fs.AddFile(fuzz::kSourceName, scenery.empty() ? SmallScenery() : scenery);
  // A second source for "indir".
  fs.AddFile("SUB\\A.SCN", SmallScenery());
  fs.AddFile("LIB.BGL", library.empty() ? fuzz::DefaultLibrary() : library);
  fs.AddFile("I.EXP", import.empty() ? fuzz::DefaultImport() : import);

  const uint8_t flags = reader.Byte();
  if ((flags & 2) != 0) fuzz::InjectFault(fs, reader);

  std::vector<std::string> items;
  // With bit 1 set the program has to bring its own input and output, which reaches the runs that
  // lack them.
  if ((flags & 1) == 0) {
    items = {"input", std::string(fuzz::kSourceName), "output", std::string(fuzz::kCreatedName),
             "report"};
  }
  // Each turn consumes at least the row byte, so the loop ends. An instruction cut short by the
  // end of the input takes entry 0 of the pool for each remaining argument.
  while (!reader.AtEnd()) {
    const fuzz::Instruction& row = fuzz::Grammar()[reader.Byte() % fuzz::Grammar().size()];
    items.emplace_back(row.keyword);
    for (char kind : row.arguments) {
      std::string value = fuzz::Argument(reader, kind);
      // Answers go to the console, in program order, and not into the command file.
      if (kind != 'a') {
        items.push_back(std::move(value));
      } else if (value != fuzz::kNoAnswer) {
        console.answers.push_back(std::move(value));
      }
    }
  }
  fs.AddFile("JOBS.DAT", testing::CommandFile(testing::ItemLines(items)));
  return (flags & 2) != 0;
}

int FuzzWholeRun(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  ScriptedConsole console;
  // The returned fault flag is not needed here, since RunAndCheck is called the same way with or
  // without a fault.
  fuzz::PrepareWholeRun(data, size, fs, console);
  return fuzz::RunAndCheck(fs, console);
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The trap turns a broken check into a crash, which is how libFuzzer notices a failing input and
  // keeps it.
  if (vek::FuzzWholeRun(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
