/*
 * Runs whole jobs that add library objects to a scenery, then compares the records in B.SCN, the
 * Executed lines in JOBS.RPT and the console messages. A library file is a word giving the patch
 * table's offset, then one record, then patch entries and the end code 255. Each patch names a
 * code and a file offset at which a current parameter overwrites the record, so record offsets in
 * the expectations are 2 lower than patch offsets. Command items set parameters first, and the
 * library item then consumes them.
 */
#include "instructions/generate/library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ClassRecords;

// A record of filler bytes behind its start and length, so every patched byte shows.
Bytes Template(size_t length) {
  Bytes record(length);
  for (size_t i = 0; i < length; ++i) record[i] = RecordFillerByte(i);
  // The head has to be genuine: an object whose record does not start with the start byte and its
  // own length is refused, as BrokenFilesStopWithoutStoring shows.
  record[0] = kRecordStart;
  WriteWord(record, kLengthOffset, static_cast<int32_t>(length));
  return record;
}

Bytes With(Bytes bytes, std::initializer_list<std::pair<size_t, Bytes>> changes) {
  for (const auto& [offset, values] : changes) {
    // Values overwrite in place and do not lengthen the record, so offset plus size must stay
    // within it. Where changes overlap, the later one wins.
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
  }
  return bytes;
}

Bytes WithoutLast(Bytes bytes, size_t count) {
  // The count must not exceed the size, because the unsigned subtraction would wrap round to a
  // huge length.
  bytes.resize(bytes.size() - count);
  return bytes;
}

class LibraryTest : public ::testing::Test {
 protected:
  testing::RunResult RunItems(const Bytes& source, const std::vector<std::string>& items) {
    return testing::RunJob(fs_, source, testing::ReportFirst(items, /*thenSave=*/true));
  }
  std::vector<Bytes> Created(int cls) const { return ClassRecords(fs_.FileBytes("B.SCN"), cls); }
  std::vector<std::string> Executed() const {
    std::vector<std::string> lines;
    for (const std::string& line : testing::SplitLines(fs_.FileText("JOBS.RPT"))) {
      // One such line is written per object added, so an empty list shows that a job stopped
      // before storing anything.
      if (line.starts_with(" Executed:")) lines.push_back(line);
    }
    return lines;
  }

  MemoryFileSystem fs_;
};

TEST_F(LibraryTest, RecordWithoutPatchesIsAddedUnchanged) {
  const Bytes record = Template(30);
  const Bytes file = LibraryObject(record, {});
  // Two bytes of table offset, 30 of record and one end code.
  ASSERT_EQ(file.size(), 33u);
  fs_.AddFile("LIB/OBJ.SCN", file);
  SceneryBuilder scenery;
  // Eleven gates already present make the new object number 12, which shows that the number counts
  // the class's existing elements and not the library calls.
  for (int i = 0; i < 11; ++i) scenery.Gate();
  const testing::RunResult result =
      RunItems(scenery.Build(), {"libdir", "LIB", "library", "OBJ.SCN"});
  ASSERT_EQ(result.status, 0) << result.console;
  // The console and report show a backslash between directory and name, though the file was added
  // with a forward slash.
  EXPECT_NE(result.console.find("\r\n Attempting to open LIB\\OBJ.SCN (scenery file)\r\n"),
            std::string::npos);
  const std::vector<Bytes> gates = Created(kGateClass);
  ASSERT_EQ(gates.size(), 12u);
  EXPECT_EQ(gates[11], record);
  EXPECT_EQ(Executed(),
            (std::vector<std::string>{" Executed: LIB\\OBJ.SCN as element type 8   # 12 "}));
}

TEST_F(LibraryTest, PatchCodesWriteTheParametersThenTheResetRestoresDefaults) {
  const Bytes record = Template(60);  // L = 62
  // The entries run in order, so of the two at 52 the later y overwrites x. Codes 3 to 20 refer to
  // custom values; 4, 11 and 20 have none set here and must leave the filler bytes alone.
  fs_.AddFile(
      "OBJ.SCN",
      LibraryObject(record,
                    {{'y', 5},  {'z', 7},  {'r', 9},  {'s', 11}, {'N', 13}, {'E', 17}, {'n', 21},
                     {'e', 23}, {'A', 25}, {'a', 29}, {'h', 31}, {'p', 33}, {'b', 35}, {'x', 37},
                     {3, 39},   {4, 40},   {5, 41},   {6, 42},   {7, 43},   {8, 44},   {9, 45},
                     {11, 46},  {20, 48},  {'x', 52}, {'y', 52}, {'E', 61}, {'n', 0},  {'N', 62}}));
  const testing::RunResult result = RunItems(
      SceneryBuilder().Build(),
      {"north",   "16500.75", "east",  "16383.5",                                            //
       "heading", "90",       "pitch", "-30",     "bank", "45",                              //
       "x",       "2.5",      "y",     "-2",      "z",    "100",                             //
       "custom",  "3",        "200.4", "custom",  "5",    "0",      "custom", "6", "0.6",    //
       "custom",  "7",        "0.61",  "custom",  "8",    "0.4",    "custom", "9", "255.4",  //
       "library", "OBJ.SCN",                                                                 //
       "scale",   "2",        "range", "0",       "lib",  "OBJ.SCN"});
  ASSERT_EQ(result.status, 0) << result.console;
  const std::vector<Bytes> gates = Created(kGateClass);
  ASSERT_EQ(gates.size(), 2u);
  // North 16500.75 is 00 C0 74 00, east 16383.5 is 00 80 FF FF. "E" at L - 1 keeps only its
  // first byte; "n" at 0 and "N" at L write nothing that is stored.
  const Bytes position = With(record, {{11, {0x00, 0xC0, 0x74, 0x00}},
                                       {15, {0x00, 0x80, 0xFF, 0xFF}},
                                       {19, {0x74, 0x00}},
                                       {21, {0xFF, 0xFF}},
                                       {23, {0, 0, 0, 0}},
                                       {27, {0, 0}},
                                       {59, {0x00}}});
  // Rounding shows in several fields: x 2.5 becomes 2, custom 200.4 becomes 200, 0.61 becomes 1
  // and 255.4 becomes 255. A custom 0 is written as 0, yet 0.6 and 0.4 leave the filler. Pitch -30
  // is -21.3 in 256ths of a circle, taken down to -22 and stored as 234. The scale was not set, so
  // bytes 9 and 10 keep their filler too.
  EXPECT_EQ(gates[0], With(position, {{3, {254, 255}},
                                      {5, {103, 0}},
                                      {7, {128, 0}},
                                      {29, {0, 64}},
                                      {31, {0, 234}},
                                      {33, {0, 32}},
                                      {35, {2, 0}},
                                      {37, {200}},
                                      {39, {0}},
                                      {41, {1}},
                                      {43, {255}},
                                      {50, {254, 255}}}));
  // The second object finds the defaults again, besides its own scale and range.
  EXPECT_EQ(gates[1], With(position, {{3, {0, 0}},
                                      {5, {0, 0}},
                                      {7, {0, 0}},
                                      {9, {2, 0}},
                                      {29, {0, 0}},
                                      {31, {0, 0}},
                                      {33, {0, 0}},
                                      {35, {0, 0}},
                                      {50, {0, 0}}}));
  EXPECT_EQ(Executed(), (std::vector<std::string>{" Executed: OBJ.SCN as element type 8   # 1 ",
                                                  " Executed: OBJ.SCN as element type 8   # 2 "}));
}

// Type 8 is the fallback: with no type given, or with 0, 12 or -3, the object becomes a gate,
// while 9 and 1 are taken as they stand.
TEST_F(LibraryTest, ObjectClassChoosesTheClass) {
  struct Case {
    std::vector<std::string> items;
    int cls;
    const char* line;
  } cases[] = {
      {{}, 8, " Executed: OBJ.SCN as element type 8   # 1 "},
      {{"type", "0"}, 8, " Executed: OBJ.SCN as element type 8   # 1 "},
      {{"type", "12"}, 8, " Executed: OBJ.SCN as element type 8   # 1 "},
      {{"object", "-3"}, 8, " Executed: OBJ.SCN as element type 8   # 1 "},
      {{"type", "9"}, 9, " Executed: OBJ.SCN as element type 9   # 1 "},
      {{"class", "1"}, 1, " Executed: OBJ.SCN as element type 1   # 1 "},
  };
  const Bytes record = Template(30);
  for (const Case& c : cases) {
    // A fresh file system per case keeps the previous case's output and report from satisfying the
    // checks.
    fs_ = MemoryFileSystem();
    fs_.AddFile("OBJ.SCN", LibraryObject(record, {}));
    std::vector<std::string> items = c.items;
    items.insert(items.end(), {"library", "OBJ.SCN"});
    ASSERT_EQ(RunItems(SceneryBuilder().Build(), items).status, 0) << c.line;
    EXPECT_EQ(Executed(), std::vector<std::string>{c.line});
    EXPECT_EQ(Created(c.cls), std::vector<Bytes>{record}) << c.line;
  }
}

TEST_F(LibraryTest, LargestFileAndEmptyRecordAreTaken) {
  const Bytes largest = Template(32764);
  fs_.AddFile("BIG.SCN", LibraryObject(largest, {}));
  // This is the largest size accepted and also the largest signed 16-bit value; one byte more is
  // refused in BrokenFilesStopWithoutStoring.
  ASSERT_EQ(fs_.FileBytes("BIG.SCN").size(), 32767u);
  // Table offset 2 puts the end code straight after the offset word, leaving a record of no bytes.
  // It adds nothing to the saved file but still takes element number 1, so the next object is
  // number 2.
  fs_.AddFile("EMPTY.SCN", Bytes{2, 0, 255});
  const Bytes source = SceneryBuilder().Build();
  const testing::RunResult result =
      RunItems(source, {"library", "EMPTY.SCN", "library", "BIG.SCN"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_EQ(Created(kGateClass), std::vector<Bytes>{largest});
  EXPECT_EQ(fs_.FileBytes("B.SCN").size(), source.size() + largest.size());
  EXPECT_EQ(Executed(), (std::vector<std::string>{" Executed: EMPTY.SCN as element type 8   # 1 ",
                                                  " Executed: BIG.SCN as element type 8   # 2 "}));
}

TEST_F(LibraryTest, MissingOrEmptyFileStops) {
  struct Case {
    std::vector<std::string> items;
    std::optional<Bytes> file;
    const char* message;
  } cases[] = {
      {{"library", "OBJ.SCN"}, std::nullopt, "Can't find scenery file (OBJ.SCN), please check"},
      {{"library", "OBJ.SCN"}, Bytes{}, "Can't find scenery file (OBJ.SCN), please check"},
      {{"libdir", "NOPE", "library", "OBJ.SCN"},
       std::nullopt,
       "Can't find scenery file (NOPE\\OBJ.SCN), please check"},
  };
  for (const Case& c : cases) {
    fs_ = MemoryFileSystem();
    // A file of zero bytes must give the same message as one that does not exist.
    if (c.file) fs_.AddFile("OBJ.SCN", *c.file);
    const testing::RunResult result = RunItems(SceneryBuilder().Build(), c.items);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.console.find(std::string("\a") + c.message + "\r\n"), std::string::npos)
        << result.console;
    // Nothing is left behind by the attempt.
    EXPECT_EQ(fs_.Exists("OBJ.SCN"), c.file.has_value()) << c.message;
    EXPECT_TRUE(Executed().empty());
  }
}

// Both limits of each check are probed. A table offset must be at least 2 and lie inside the file:
// cutting the end code leaves 32 bytes, so offset 32 points past them. Patch offsets may run from
// 0 to L, so 33 fails here while L itself is accepted in the patch code test. The head is checked
// after patching, since N at 2 ruins a sound record. Custom 255.5 rounds to 256 and is refused,
// whereas 255.4 fits.
TEST_F(LibraryTest, BrokenFilesStopWithoutStoring) {
  const Bytes record = Template(30);  // L = 32
  struct Case {
    Bytes file;
    std::vector<std::string> items;
    const char* message;
  } cases[] = {
      {LibraryObject(Template(32765), {}), {}, " is damaged: 32768 bytes or more"},
      {{1, 0, 255}, {}, " is damaged: the patch table offset 1 is out of range"},
      {{0xFF, 0xFF, 255}, {}, " is damaged: the patch table offset -1 is out of range"},
      {WithoutLast(LibraryObject(record, {}), 1),
       {},
       " is damaged: the patch table offset 32 is out of range"},
      {LibraryObject(record, {{'x', -1}}),
       {},
       " is damaged: the patch offset -1 lies outside the record"},
      {LibraryObject(record, {{'x', 33}}),
       {},
       " is damaged: the patch offset 33 lies outside the record"},
      {WithoutLast(LibraryObject(record, {{'x', 5}}), 1),
       {},
       " is damaged: no end code before the end of the file"},
      {WithoutLast(LibraryObject(record, {{'x', 5}}), 2),
       {},
       " is damaged: no end code before the end of the file"},
      {LibraryObject(With(record, {{1, {31}}}), {}),
       {},
       " is damaged: the record head is not > and its length"},
      {LibraryObject(record, {{'N', 2}}),
       {},
       " is damaged: the record head is not > and its length"},
      {LibraryObject(record, {{3, 10}}),
       {"custom", "3", "300"},
       ": custom value 3 (300) does not fit a byte"},
      {LibraryObject(record, {{3, 10}}),
       {"custom", "3", "-1"},
       ": custom value 3 (-1) does not fit a byte"},
      {LibraryObject(record, {{3, 10}}),
       {"custom", "3", "255.5"},
       ": custom value 3 (255.5) does not fit a byte"},
  };
  for (const Case& c : cases) {
    fs_ = MemoryFileSystem();
    fs_.AddFile("OBJ.SCN", c.file);
    // Custom values have to precede the library item, which uses the parameters as they are when
    // it runs.
    std::vector<std::string> items = c.items;
    items.insert(items.end(), {"library", "OBJ.SCN"});
    const testing::RunResult result = RunItems(SceneryBuilder().Build(), items);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.console.find(std::string("\aLibrary file (OBJ.SCN)") + c.message + "\r\n"),
              std::string::npos)
        << result.console;
    EXPECT_TRUE(Executed().empty()) << c.message;
  }
}

TEST_F(LibraryTest, UnsupportedCodeStops) {
  // A valid x patch comes before the unknown code 42, so the test also shows that a partly patched
  // record is not stored.
  fs_.AddFile("OBJ.SCN", LibraryObject(Template(30), {{'x', 5}, {42, 5}}));
  const testing::RunResult result = RunItems(SceneryBuilder().Build(), {"library", "OBJ.SCN"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.console.find("\acase: 42 not supported.  Sorry.\r\n"), std::string::npos)
      << result.console;
  EXPECT_TRUE(Executed().empty());
}

TEST(LibraryReportFirstTest, BothKeywordsStopBeforeTheReport) {
  for (const char* keyword : {"library", "lib"}) {
    MemoryFileSystem fs;
    // The object file exists and is well formed, so the stop can only come from the missing report
    // command, not from opening or reading the file.
    fs.AddFile("OBJ.SCN", LibraryObject(Template(30), {}));
    const testing::RunResult result =
        testing::RunCommandFile(fs, testing::CommandFile({keyword, "OBJ.SCN"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.console.find(
                  "\aREPORT command must preceed any requests for changes or additions\r\n"),
              std::string::npos)
        << keyword;
  }
}

}  // namespace
}  // namespace vek
