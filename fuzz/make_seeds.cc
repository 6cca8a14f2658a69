// Writes the seed corpus of every fuzz target into the directory given on the command line, one
// subdirectory per target: vek-make-seeds fuzz/corpus
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/span_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/run_fuzz.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "tools/dump.h"

namespace {

using Bytes = std::vector<uint8_t>;
using vek::SceneryBuilder;

// Base of the path of each file written. main sets it before it calls the seed functions, because
// Write joins it with the target and seed names and takes no directory of its own.
std::filesystem::path root;

// Creates the target's directory on demand, so no seed function has to prepare one;
// create_directories accepts a directory that already exists. A second seed with the same target
// and name replaces the first, so names must be unique within a target.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(root / target);
  // Binary mode keeps the bytes exact: a platform that translates line ends would otherwise change
  // each 0x0A in a scenery or command file.
  std::ofstream out(root / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Copies by the string's length, not up to a NUL, so a seed with zero bytes inside arrives whole.
void Write(const std::string& target, const std::string& name, const std::string& text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

// A record of exactly the given length, with colour 7 unless the caller names another; the
// remaining fields keep the defaults of ElementRecord.
Bytes Record(int cls, size_t length, uint8_t colour = 7) {
  return vek::ElementRecord(cls, {.colour = colour, .length = length});
}

// Rewrites only the length word and keeps the bytes, so the stated and the real length can
// disagree: a 28-byte record may claim 0. The record is taken by value, which leaves the caller's
// copy as it was.
Bytes WithLength(Bytes record, int32_t length) {
  vek::WriteWord(record, vek::kLengthOffset, length);
  return record;
}

// FuzzCommandFile uses its whole input as JOBS.DAT beside a small A.SCN, so each seed is one
// complete command file and the sources named in it should be A.SCN.
void CommandFiles() {
  using vek::testing::CommandFile;
  using vek::testing::ItemLines;
  Write("items", "typical-run",
        CommandFile(ItemLines({"input", "A.SCN", "output", "B.SCN", "report", "find", "color", "7",
                               "color", "12", "4", "8", "line", "save"})));
  // The source is spelt a.scn here: Find in fuzz_support.h matches a single entry regardless of
  // case, so the check of the source file still works. The range 70000 is more than a 16-bit word
  // can hold (65535).
  Write("items", "every-edit",
        CommandFile(ItemLines({"diagnose", "input",  "a.scn",  "output",   "B.SCN",  "report",
                               "find",     "number", "1",      "taxi",     "poly",   "river",
                               "patch",    "3",      "9",      "setrange", "2",      "1",
                               "70000",    "delete", "3",      "1",        "export", "E.EXP",
                               "2",        "1",      "import", "E.EXP",    "2",      "size",
                               "200",      "import", "E.EXP",  "4",        "save",   "save"})));
  Write("items", "generation",
        CommandFile(ItemLines({"input",   "A.SCN", "output",       "B.SCN", "report", "freq",
                               "118.10",  "msg1",  "Hello, world", "rwyne", "9",      "atis",
                               "com",     "freq",  "113.90",       "vor",   "freq",   "350",
                               "ndb",     "guils", "109.50",       "type",  "9",      "lib",
                               "LIB.BGL", "save"})));
  Write("items", "before-report", CommandFile(ItemLines({"delete", "2", "1", "save", "report"})));
  Write("items", "quoted-items", "  msg1 , \"Hello, world\" ,\"END\"\r\n\"\"\r\n,,\tEND \r\n");
  Write("items", "line-feeds-only", "report\nsave\nEND\n");
  Write("items", "no-end", "report\r\nsave\r\n");
  // The literal is split after \x1a because a hex escape takes every hex digit that follows:
  // joined up, the E of END would be read as part of the escape.
  Write("items", "ctrl-z",
        std::string("report\r\n\x1a"
                    "END\r\n"));
  // The explicit length 12 counts the NUL: 3 + 1 + 3 letters and NUL, 2 for the line end, 3 for
  // END. Without it the string would stop after "rep".
  Write("items", "nul-bytes", std::string("rep\0ort\r\nEND", 12));
  // 499 one-letter items, each with its comma, so whatever is appended begins at item 500.
  std::string many;
  for (int i = 0; i < 499; ++i) many += "x,";
  Write("items", "499-items", many + "END");
  Write("items", "500-items", many + "x,END");
  // "custom" is item 500 here and END is item 501, so the place where its first argument is looked
  // for lies past the 500th item.
  Write("items", "argument-past-slot-500", many + "custom,END");
}

// One number text per seed, picked around the limits of the number types: 32767.5 and 32768.5 lie
// on either side of 32768, 1e309 exceeds the largest double, 1e-320 is a subnormal double and
// -1e39 is outside the range of a float.
void Numbers() {
  const char* texts[] = {"12",
                         "-1.5",
                         "1e3",
                         "3D2",
                         "&HFF",
                         "&O17",
                         " 1 2\t3",
                         "1e309",
                         "32767.5",
                         "-32768.5",
                         "32768.5",
                         "abc",
                         "",
                         "2147483647.5",
                         ".5",
                         "1.5E+07",
                         "-0",
                         "1e-320",
                         "3.4028235e38",
                         "-1e39",
                         "&H",
                         "+.e5",
                         "99999999999999999999"};
  // Seeds are numbered from 1 in array order, so "abc" becomes number-12. A text inserted in the
  // middle renames all that follow; a new one at the end renames none.
  int n = 0;
  for (const char* text : texts) Write("text", "number-" + std::to_string(++n), std::string(text));
}

// Each seed is the bytes of a scenery file: first well-formed ones, then files with one thing
// wrong in the header, a chain or a length word, then large ones.
void Sceneries() {
  Write("report", "small", vek::SmallScenery());
  Write("report", "empty-chains", SceneryBuilder().Build());
  // Altered() comes after the element it applies to. The polygon has none, so the file mixes
  // altered and untouched elements.
  Write("report", "altered-elements",
        SceneryBuilder()
            .Vor("121.75", 16400.5, 16500.25)
            .Altered()
            .Gate()
            .Altered()
            .River(3)
            .Altered()
            .Polygon(2)
            .Build());
  Write("report", "long-header", SceneryBuilder().HeaderLength(300).Polygon(5).Build());
  Write("report", "header-too-short", SceneryBuilder().ChainOffset(1, 33).Build());
  Write("report", "49-bytes", SceneryBuilder().HeaderLength(34).Build());
  Write("report", "chain-off-the-end", SceneryBuilder().Polygon(3).Truncate(70).Build());
  // Length words that are too small to step over a record. ElementCount moves on by at least 3
  // bytes, so 0, 2 and -40 all advance as 3 does and the walk lands inside the same record;
  // without that minimum a length of 0 would never advance.
  Write("report", "length-0", SceneryBuilder().Raw(2, WithLength(Record(2, 28), 0)).Build());
  Write("report", "length-2", SceneryBuilder().Raw(4, WithLength(Record(4, 28), 2)).Build());
  Write("report", "length-3", SceneryBuilder().Raw(6, WithLength(Record(6, 40), 3)).Build());
  Write("report", "length-negative",
        SceneryBuilder().Raw(9, WithLength(Record(9, 40), -40)).Build());
  // The first byte is 0x3C where the other hand-made records have 0x3E. A walk like the one in
  // ElementCount ends at the first byte that is not a record start, so nothing of this record is
  // counted.
  Write("report", "bad-record-start", SceneryBuilder().Raw(5, {0x3C, 3, 0}).Build());
  Write("report", "trailing-bytes", SceneryBuilder().Road().Trailing({1, 2, 3}).Build());
  // 600 roads of 3 bytes each, the smallest step a walk takes. The same builder then gets one more
  // road and is built again, so the two seeds differ by a single record on either side of 600.
  SceneryBuilder full;
  for (int i = 0; i < 600; ++i) full.Road(/*range*/ 1, /*length*/ 3);
  Write("report", "600-roads", full.Build());
  full.Road(1, 3);
  Write("report", "601-roads", full.Build());
}

// Whole runs, packed by EncodeRunInput. Each inner list is one step: a command followed by its
// arguments. The packing has to agree with what PrepareWholeRun unpacks, so a change to the
// encoding means writing these seeds again.
void Runs() {
  using vek::fuzz::EncodeRunInput;
  using vek::fuzz::RunInput;
  // Scenery and program are taken by value and moved into the input. A call that names no scenery
  // leaves that field empty; of the calls below only the one with 599 roads passes its own.
  auto run = [](const std::string& name, std::vector<std::vector<std::string>> program,
                Bytes scenery = {}) {
    RunInput input;
    input.scenery = std::move(scenery);
    input.program = std::move(program);
    Write("run", name, EncodeRunInput(input));
  };
  run("line-colours", {{"find", "color", "7"}, {"color", "12", "4", "8"}, {"line"}, {"save", "y"}});
  run("taxi", {{"find", "number", "1"}, {"dots", "4"}, {"taxi"}, {"save", "y"}});
  run("areas", {{"find", "color", "7"}, {"river"}, {"poly"}, {"patch", "3", "9"}, {"save", "y"}});
  // The two ends of the range value: 70000 does not fit an unsigned word, and 0 is the smallest
  // one.
  run("ranges", {{"setrange", "2", "1", "70000"}, {"setrange", "1", "1", "0"}, {"save", "y"}});
  run("delete-confirmed", {{"delete", "2", "1"}, {"delete", "2", "1"}, {"save", "y"}});
  run("delete-declined", {{"delete", "5", "2"}, {"save", "n"}, {"save", "<end of input>"}});
  // The order matters: E1.EXP has to be exported before it can be imported. It goes out of class 2
  // and comes back into class 4, so the record ends up in another class than it came from.
  run("export-import", {{"export", "E1.EXP", "2", "2"},
                        {"size", "200"},
                        {"import", "E1.EXP", "4"},
                        {"import", "I.EXP", "3"},
                        {"export", "E2.EXP", "4", "2"},
                        {"save", "y"}});
  run("import-missing", {{"import", "MISSING", "2"}});
  run("library", {{"type", "9"},
                  {"heading", "90"},
                  {"scale", "2"},
                  {"custom", "3", "200.4"},
                  {"lib", "LIB.BGL"},
                  {"libdir", "SUB"},
                  {"library", "LIB.BGL"}});
  run("radio", {{"freq", "118.10"},
                {"msg1", "Hello, world"},
                {"id", "ID"},
                {"rwyne", "9"},
                {"atis"},
                {"com"},
                {"freq", "113.90"},
                {"vor"},
                {"freq", "350"},
                {"ndb"},
                {"save", "y"}});
  // 1e30 fits a float or a double but is far beyond any 32-bit integer, so it tries the step from
  // a parsed number to a stored coordinate.
  run("ils-and-position", {{"guils", "109.50"},
                           {"relative", "90", "0.5"},
                           {"fsnorth", "5"},
                           {"heading", "-90"},
                           {"pitch", "10"},
                           {"bank", "350"},
                           {"alt", "12"},
                           {"north", "16500.5"},
                           {"east", "1e30"},
                           {"vor"},
                           {"save", "y"}});
  // A colour number is the low four bits of the colour byte, 0 to 15, so 16 is the first value
  // outside the table.
  run("colour-table", {{"mapcheck", "1", "2"},
                       {"map", "7", "3", "4"},
                       {"map", "16", "1", "1"},
                       {"find", "color", "7"},
                       {"line"},
                       {"save", "y"}});
  // The second save names the source A.SCN as its output. RunAndCheck reports a run that changes
  // the source's bytes, so this seed goes straight at that promise.
  run("same-output", {{"save", "y"}, {"output", "A.SCN"}, {"save", "y"}});
  // The runs above hold no report step and do not name their source; with noPrefix set, this
  // program spells out its own input, output and report, here with directories set first.
  RunInput directories;
  directories.noPrefix = true;
  directories.program = {{"outdir", "SUB"}, {"indir", ""}, {"input", "a.scn"}, {"output", "B.SCN"},
                         {"report"},        {"report"},    {"save", "y"}};
  Write("run", "directories", EncodeRunInput(directories));
  // Like the run before it this one gets no prefix, but it leaves the report step out, so delete,
  // import and save come without one.
  RunInput noReport;
  noReport.noPrefix = true;
  noReport.program = {{"delete", "2", "1"}, {"import", "I.EXP", "2"}, {"save", "y"}};
  Write("run", "before-report", EncodeRunInput(noReport));
  // File indexes: 1 report, 2 temporary, 3 source, 4 created, 5 export; operations: 0 open,
  // 1 read, 2 write, 3 delete, 4 close, 5 size limit, 6 lock; errors: 3 access, 4 disk full.
  auto faulty = [](const std::string& name, std::array<uint8_t, 4> fault) {
    RunInput input;
    input.fault = fault;
    // One program serves all the faults, so it must use the files they name: the export step opens
    // the export file and the save writes the created one. A fault on a file that the run never
    // uses would test nothing.
    input.program = {{"find", "color", "7"},
                     {"line"},
                     {"export", "E1.EXP", "5", "1"},
                     {"delete", "2", "1"},
                     {"save", "y"}};
    Write("run", name, EncodeRunInput(input));
  };
  // Read with the lists above, {4, 2, 4, 0} is the created file (4), write (2), disk full (4). In
  // the same way {2, 6, 3, 0} below is the temporary file, lock, access error.
  faulty("fault-created-write", {4, 2, 4, 0});
  faulty("fault-created-limit", {4, 5, 4, 20});
  faulty("fault-temporary-read", {2, 1, 3, 1});
  faulty("fault-temporary-lock", {2, 6, 3, 0});
  faulty("fault-export-close", {5, 4, 4, 0});
  faulty("fault-source-read", {3, 1, 3, 3});
  faulty("fault-report-limit", {1, 5, 4, 2});
  // With 599 roads in place, two more records would bring the class to 601, the count of the
  // larger road seed in Sceneries.
  SceneryBuilder full;
  for (int i = 0; i < 599; ++i) full.Road(1, 3);
  run("class-fills-up", {{"import", "I.EXP", "4"}, {"import", "I.EXP", "4"}, {"save", "y"}},
      full.Build());
}

// A library object starts with a word holding the offset of its patch table, then the record, then
// the table. Patch offsets count from the start of the file, so record byte k is at 2 + k and a
// 40-byte record fills offsets 2 to 41.
void Libraries() {
  using vek::LibraryObject;
  const Bytes building = Record(vek::kBuildingClass, 40);
  Write("library", "unchanged", LibraryObject(Record(vek::kPolygonClass, 30), {}));
  // One patch for each code. N at 29, E at 21 and r at 9 are record bytes 27, 19 and 7, the places
  // HangarObject uses. The custom codes 1, 3 and 11 fall on offsets 2 to 4, the record's start
  // byte and length word.
  Write("library", "every-code",
        LibraryObject(building, {{1, 2},
                                 {3, 3},
                                 {11, 4},
                                 {'N', 29},
                                 {'n', 31},
                                 {'E', 21},
                                 {'e', 23},
                                 {'A', 10},
                                 {'a', 12},
                                 {'r', 9},
                                 {'s', 14},
                                 {'h', 16},
                                 {'p', 18},
                                 {'b', 20},
                                 {'x', 33},
                                 {'y', 35},
                                 {'z', 37}}));
  // Offset 41 is the last byte of the record, so a two-byte value written there would reach one
  // byte past it.
  Write("library", "patch-at-the-end", LibraryObject(building, {{'E', 41}}));
  Write("library", "unknown-code", LibraryObject(building, {{42, 10}}));
  // Both offsets miss the record: 400 is far behind its end at 41, and -3 lies before the start of
  // the file.
  Write("library", "offset-beyond", LibraryObject(building, {{'N', 400}, {'h', -3}}));
  Bytes noEnd = LibraryObject(building, {{'x', 12}});
  // The end code is the last byte of the object, so dropping one byte leaves a table without an
  // end.
  noEnd.pop_back();
  Write("library", "no-end-code", noEnd);
  Bytes badTable = LibraryObject(building, {});
  // Only the leading word changes. FuzzLibraryPlacement takes the record length as this word minus
  // 2, so 900 claims 898 bytes that are not there, and the -4 written next gives a length of -6.
  vek::WriteWord(badTable, 0, 900);
  Write("library", "table-beyond-the-file", badTable);
  vek::WriteWord(badTable, 0, -4);
  Write("library", "table-offset-negative", badTable);
  // The word is 2, low byte first, so the table starts right behind it and the record has 2 - 2 =
  // 0 bytes.
  Write("library", "empty-record", Bytes{2, 0, 255});
  Write("library", "one-byte", Bytes{7});
}

void Imports() {
  auto import = [](const std::string& name, int cls, bool withRange, const Bytes& file) {
    Bytes input{static_cast<uint8_t>(cls | (withRange ? 0x80 : 0))};
    // The rest of the input is the export file unchanged, which is how FuzzImport cuts it.
    input.insert(input.end(), file.begin(), file.end());
    Write("import", name, input);
  };
  import("polygon", vek::kPolygonClass, true, Record(vek::kPolygonClass, 40));
  import("river", vek::kRiverClass, false, Record(vek::kRiverClass, 28, 9));
  // Three points but only two bytes between them, so the record ends right after its last point.
  // The line is built inside a scenery and then cut out: the chain offset gives its start, and the
  // word one byte further on gives its length.
  Bytes lines = SceneryBuilder().Line(7, {{0, 0}, {50, 0}, {50, 50}}, {0x41, 0x41}).Build();
  size_t start = vek::ReadUnsignedWord(lines, vek::ChainOffsetField(vek::kLineClass));
  auto length = static_cast<size_t>(vek::ReadSignedWord(lines, start + 1));
  import("line-with-points", vek::kLineClass, false,
         Bytes(lines.begin() + static_cast<ptrdiff_t>(start),
               lines.begin() + static_cast<ptrdiff_t>(start + length)));
  import("short-with-range", vek::kLineClass, true, Bytes{0x3E, 5, 0, 0, 0});
  import("short-without-range", vek::kPolygonClass, false, Bytes{0x3E, 5, 0, 0, 0});
  import("empty", vek::kRoadClass, false, {});
  import("no-such-class", 0, true, Record(vek::kGateClass, 58));
  import("altered", vek::kPolygonClass, false,
         [] {
           Bytes r = Record(vek::kPolygonClass, 40);
  r[23] = 0x0B;
  r[24] = 0x05;
  r[25] = 0x00;
  return r;
}());
}  // namespace

// Starting length (two bytes), then steps of kind, position and count (two bytes each).
void FileReads() {
  auto steps = [](const std::string& name, uint16_t length,
                  std::vector<std::array<uint16_t, 3>> list) {
    // High byte first, unlike the words in a scenery file: 40000 is 9C 40. Each step adds five
    // bytes, so {0, 16370, 28} becomes 00 3F F2 00 1C.
    Bytes input{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    for (const auto& [kind, position, count] : list) {
      input.insert(input.end(), {static_cast<uint8_t>(kind), static_cast<uint8_t>(position >> 8),
                                 static_cast<uint8_t>(position), static_cast<uint8_t>(count >> 8),
                                 static_cast<uint8_t>(count)});
    }
    Write("posix", name, input);
  };
  // The ranges lie around 16384 and the end of the file: 16370 + 28 crosses 16384, the next starts
  // exactly on it, and 39990 + 58 runs 48 bytes past 40000.
  steps("windows-across-the-buffer", 40000,
        {{0, 0, 28}, {0, 16370, 28}, {0, 16384, 58}, {1, 39990, 58}, {0, 100, 16384}});
  // The second step covers 19995 to 20994, across the starting end at 20000, and the 40 bytes from
  // 19990 then take in both sides of that end.
  steps("write-then-read", 20000, {{0, 19990, 20}, {2, 19995, 1000}, {0, 19990, 40}, {3, 0, 0}});
  // With 50 bytes, position 60 is wholly outside and 40 + 20 is half inside. The third step starts
  // at 100, leaving 50 to 99 between, and the last range, 90 to 119, spans part of that stretch
  // and all of the third step's 8 bytes.
  steps("read-past-the-end", 50, {{0, 60, 10}, {0, 40, 20}, {2, 100, 8}, {0, 90, 30}});
  steps("empty-file", 0, {{0, 0, 1}, {2, 0, 3}, {0, 0, 5}});
}

// Texts of vek-dump: sceneries dumped (one after another, with gaps, in file order), library
// objects and export files, edits that break them or that the annotations ask for, and
// hand-written texts with lower-case bytes and no offsets or check values.
void DumpTexts() {
  auto dumped = [](const Bytes& bytes, vek::DumpKind kind = vek::DumpKind::kScenery) {
    vek::DumpedFile d;
    vek::ReadDumpedBytes(bytes, kind, d);
    return vek::DumpText(d, false);
  };
  // Replaces the first occurrence only. The searched text must be present: otherwise find gives
  // npos and replace throws std::out_of_range, so a changed dump format stops the program instead
  // of leaving a seed unedited.
  auto edited = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  Write("assemble", "small", dumped(vek::SmallScenery()));
  // As texts were before element lines had check values: a comment first, the bytes alone count.
  std::string before = dumped(vek::SmallScenery());
  before.replace(0, before.find('\n'), "# VEK scenery text");
  // "  check " is 8 characters and the value after it another 8, hence 16. Each pass removes one
  // occurrence, so the loop ends when none is left.
  for (size_t at; (at = before.find("  check ")) != std::string::npos;) before.erase(at, 16);
  Write("assemble", "before-check-values", before);
  Write(
      "assemble", "altered",
      dumped(SceneryBuilder().Vor("121.75", 16400.5, 16500.25).Altered().Gate().Altered().Build()));
  Write("assemble", "trailing-bytes", dumped(SceneryBuilder().Road().Trailing({1, 2, 3}).Build()));
  // The three raw bytes are no record. ChainOffset moves the start of chain 2 to 54, past them, so
  // they lie between two chains and belong to neither.
  Write("assemble", "gap-between-chains",
        dumped(SceneryBuilder().Raw(2, {0x11, 0x22, 0x33}).Polygon(3).ChainOffset(2, 54).Build()));
  Write("assemble", "file-order", dumped(SceneryBuilder().Road().ChainOffset(3, 50).Build()));
  std::string broken = dumped(SceneryBuilder().Road().Build());
  // 3E starts the record and 17 00 is its length word, low byte first: 0x17 is 23. With 0x18 the
  // record claims 24 bytes, one more than it has.
  broken.replace(broken.find("3E 17 00"), 8, "3E 18 00");
  Write("assemble", "length-word-broken", broken);
  // The size and all chain offsets are given as "auto", so the text states no positions and leaves
  // them to the assembler.
  std::string text = "header\r\nsize auto\r\n";
  for (int cls = 1; cls <= vek::kClassCount; ++cls)
    text += "offset " + std::to_string(cls) + " auto\r\n";
  text += "centre 00 00 10 00 00 00 74 00\r\n00 00 00 00 00 00\r\n";
  for (int cls = 1; cls <= vek::kClassCount; ++cls) {
    text += "chain " + std::to_string(cls) + "\r\n";
    // The length word 0c 00 is 12, which matches the six bytes on each of the two lines, so an
    // element may be split over lines.
    if (cls == 4) text += "element\r\n3e 0c 00 01 02 03\r\n04 05 06 07 08 09\r\n";
  }
  Write("assemble", "by-hand", text);

  const Bytes building = vek::ElementRecord(vek::kBuildingClass, {.length = 40});
  const std::string library =
      dumped(vek::LibraryObject(building, {{'N', 29}, {'E', 21}, {'h', 33}, {1, 37}, {'e', 41}}),
             vek::DumpKind::kLibrary);
  Write("assemble", "library", library);
  // 300 is 0x012C and no longer fits in one byte, so following the annotation means changing both
  // bytes of the range word.
  Write("assemble", "library-range-edited", edited(library, "range 128", "range 300"));
  // The five-byte record fills offsets 2 to 6, so the patch r is on its last byte and custom code
  // 12 on its first. The bytes after "end" belong to no patch and stand as a gap.
  Write("assemble", "library-by-hand",
        "library\r\nelement\r\n3e 05 00 01 02\r\npatch r 6\r\npatch 12 2\r\nend\r\ngap\r\n"
        "ff 00\r\n");
  Write("assemble", "export", dumped(building, vek::DumpKind::kExport));
  Write("assemble", "export-empty", dumped({}, vek::DumpKind::kExport));
  const std::string radio = dumped(
      SceneryBuilder().Ils("110.30", 16399.5, 16500.25, 270).Line(7, {{0, 0}, {9, 0}}, {}).Build());
  // Only the words change, not the bytes beside them, so the annotations now disagree with the
  // bytes in two elements.
  Write("assemble", "annotations-edited",
        edited(edited(radio, "frequency 110.30", "frequency 111.95"), "colour 7", "colour 12"));
  // The bytes and the annotation are changed to different values: 0x80 is 128 and 0x81 is 129,
  // while the annotation now says 90.
  Write("assemble", "bytes-and-annotation-edited",
        edited(edited(radio, "range 128", "range 90"), "80 00 4F", "81 00 4F"));
}

// Streams of language server messages: a session, and each way a header or body can be wrong.
void Messages() {
  // Content-Length counts bytes, as does std::string::size, so the header is right for bodies with
  // multi-byte UTF-8 characters too.
  auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // The \r\n inside the raw strings are JSON escapes, not line ends of this stream. The letters
  // and the aircraft in msg1 take several bytes in UTF-8, and the aircraft two UTF-16 units, so
  // byte and character positions differ on that line.
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)"
      R"("file:///w/JOBS.DAT","version":1,"text":"input,A.SCN,output,B.SCN,report\r\n)"
      R"(colour,12,4,8\r\nmsg1,\"Grüße, 🛩\"\r\nvo\r\n"}}})";
  // The params are pasted in as finished JSON, so a caller passes an object or null. Ids must
  // differ within a stream; the "initialize" that FuzzMessageReader sends itself has the string id
  // "fuzz" and cannot clash with these numbers.
  auto request = [](int id, const std::string& method, const std::string& params) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
           R"(","params":)" + params + "}";
  };
  // Lines and characters count from 0, so this is the second line of the document, inside the word
  // "colour".
  const std::string at = R"({"textDocument":{"uri":"file:///w/JOBS.DAT"},"position":)"
                         R"({"line":1,"character":2}})";
  Write("lsp", "session",
        framed(open) + framed(request(2, "textDocument/completion", at)) +
            framed(request(3, "textDocument/hover", at)) +
            framed(request(4, "textDocument/codeAction",
                           R"({"textDocument":{"uri":"file:///w/JOBS.DAT"},"range":{"start":)"
                           R"({"line":1,"character":0},"end":{"line":1,"character":0}},)"
                           R"("context":{"diagnostics":[]}})")) +
            framed(request(5, "textDocument/semanticTokens/full",
                           R"({"textDocument":{"uri":"file:///w/JOBS.DAT"}})")) +
            framed(request(6, "textDocument/documentSymbol",
                           R"({"textDocument":{"uri":"file:///w/JOBS.DAT"}})")) +
            framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)"
                   R"({"textDocument":{"uri":"file:///w/JOBS.DAT","version":2},)"
                   R"("contentChanges":[{"range":{"start":{"line":1,"character":4},)"
                   R"("end":{"line":1,"character":5}},"text":""}]}})") +
            framed(request(7, "shutdown", "null")) +
            framed(R"({"jsonrpc":"2.0","method":"exit"})"));
  // A well-framed body that is not complete JSON, then a good request: the first needs one answer
  // of its own, and the second must still be answered.
  Write("lsp", "no-json", framed("{\"jsonrpc\":") + framed(request(2, "shutdown", "null")));
  Write("lsp", "broken-header",
        "Content-Length: x\r\n\r\n{}" + framed(request(2, "nothing/known", "{}")));
  Write("lsp", "no-header",
        request(2, "shutdown", "null") + framed(request(3, "shutdown", "null")));
  // The length does not fit in 32 bits and exceeds by far the two bytes that follow.
  Write("lsp", "too-large", "Content-Length: 99999999999\r\n\r\n{}");
  // The cancellation comes after the request it names, and FuzzMessageReader still expects exactly
  // one answer to id 2.
  Write("lsp", "cancelled",
        framed(request(2, "textDocument/hover", at)) +
            framed(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":2}})"));
  // The header promises 40 bytes and only 5 follow, so the stream ends in the middle of a body.
  Write("lsp", "open-and-too-short", framed(open) + "Content-Length: 40\r\n\r\n{\"id\"");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
    return 2;
  }
  root = argv[1];
  // The order of these calls is free: each function writes only to its own target's directory and
  // none reads what another wrote.
  CommandFiles();
  Numbers();
  Sceneries();
  Runs();
  Libraries();
  Imports();
  FileReads();
  DumpTexts();
  Messages();
  return 0;
}
