/*
 * Tests taking elements away and moving whole records between a run and single files: delete
 * empties an element, export writes its current bytes to a file, and import adds the bytes of a
 * file as a new element at the end of a class. The jobs run over an in-memory file system, and the
 * created file is compared with one built directly from the expected elements. An echo follows the
 * output of its instruction, so the lines Between two neighbouring echoes are those the later
 * instruction wrote. The last test calls the instructions in process, where the element store can
 * be looked at.
 */
#include "instructions/edit/transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instructions/dispatch.h"
#include "instructions/edit/checks.h"
#include "instructions/report/report.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::InProcessRun;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RunResult;
using testing::SplitLines;
using Bytes = std::vector<uint8_t>;
using testing::Slice;
using Lines = std::vector<std::string>;

// A class number outside 1 to 9 gives the object message; a number outside the elements of a valid
// class gives the element message.
constexpr char kNoSuchElement[] = "  Instruction skipped (no such element)";
constexpr char kNoSuchObject[] = "  Instruction skipped (no such object)";
constexpr char kTooShort[] = "  Instruction skipped (element too short)";

// One navaid, one polygon (30 bytes), three rivers (28, 30 and 35 bytes), a line and a building.
// Elements added with Raw go to the end of their class, where import puts them.
SceneryBuilder Base(bool river2 = true) {
  // Deleting river 2 must give the same bytes as never adding it, which is what the flag builds.
  // The rivers differ in length, so removing the wrong one would show in the sizes and offsets.
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).Vor("113.90", 16400.0, 16500.0).Polygon(3, 128, 30);
  b.River(4, 128, 28);
  if (river2) b.River(5, 128, 30);
  b.River(6, 128, 35).Line(7, {{0, 0}, {10, 0}}, {}).Building(128, 40);
  return b;
}

Bytes WithRange(Bytes body, int16_t range) {
  // The range is a word at bytes 7 and 8, so the body needs at least 9 bytes. The body is passed
  // by value and the caller's element keeps its own range.
  WriteWord(body, kRangeOffset, range);
  return body;
}

// Runs input A.SCN, output B.SCN, report (slot 5), then the items; answers y to the save question.
RunResult Edit(MemoryFileSystem& fs, const Bytes& source, std::vector<std::string> items) {
  ScriptedConsole console;
  console.answers = {"y"};
  return testing::RunJob(fs, source, testing::ReportFirst(std::move(items)), &console);
}

// The lines strictly between the line first and the line last.
Lines Between(const Lines& lines, const std::string& first, const std::string& last) {
  // A line that is not found gives a line of text instead of an empty result, so a check with
  // IsEmpty cannot pass by accident and the failure names the missing echo. The search for the
  // second line starts behind the first.
  auto from = std::find(lines.begin(), lines.end(), first);
  if (from == lines.end()) return {"<no line " + first + ">"};
  auto to = std::find(from + 1, lines.end(), last);
  if (to == lines.end()) return {"<no line " + last + ">"};
  return Lines(from + 1, to);
}

Lines ReportLines(const MemoryFileSystem& fs) { return SplitLines(fs.FileText("JOBS.RPT")); }

// The number in an echo is the position of the instruction's last word in the job. Report is word
// 5, so a following delete 3 2 takes words 6 to 8 and echoes Ref: 8.
constexpr char kReportEcho[] = " Ref: 5       Instruction:report";

// Deleting empties the element but keeps its number, so a second delete of river 2 changes nothing
// more. If the later rivers moved up, it would take the 35-byte river instead.
TEST(DeleteTest, DeletedRiverLeavesTheCreatedFileAndTheLaterOffsetsMove) {
  for (int times : {1, 2}) {
    MemoryFileSystem fs;
    const Bytes source = Base().Build();
    std::vector<std::string> items = {"delete", "3", "2"};
    if (times == 2) items.insert(items.end(), {"delete", "3", "2"});
    items.push_back("save");
    const RunResult result = Edit(fs, source, items);
    ASSERT_EQ(result.status, 0) << result.console;
    const Bytes created = fs.FileBytes("B.SCN");
    EXPECT_EQ(created, Base(false).Build()) << times;
    for (int cls = 1; cls <= kClassCount; ++cls) {
      // Rivers are class 3 and their chain starts before the removed record, so classes 1 to 3
      // keep their offsets, while 4 to 9 start 30 bytes earlier.
      EXPECT_EQ(ReadUnsignedWord(created, ChainOffsetField(cls)),
                ReadUnsignedWord(source, ChainOffsetField(cls)) - (cls >= 4 ? 30 : 0))
          << cls;
    }
    EXPECT_EQ(ReadUnsignedWord(created, kSizeWordOffset), source.size() - 30);
    // Delete writes nothing of its own.
    EXPECT_THAT(Between(ReportLines(fs), kReportEcho, " Ref: 8       Instruction:delete"),
                IsEmpty());
    EXPECT_THAT(Between(result.ConsoleLines(), kReportEcho, " Ref: 8       Instruction:delete"),
                IsEmpty());
    // The edits go to the output file; the input must keep its bytes.
    EXPECT_EQ(fs.FileBytes("A.SCN"), source);
  }
}

// An empty file is accepted by import although it has no record start, since that is how a deleted
// element is exported. The new element becomes river 4, because the deleted one still holds number
// 2. Neither has any bytes, so the created file looks as if river 2 had simply never been there.
TEST(ExportTest, DeletedElementExportsEmptyAndImportsAsAnEmptyElement) {
  MemoryFileSystem fs;
  const RunResult result =
      Edit(fs, Base().Build(),
           {"delete", "3", "2", "export", "R2.EXP", "3", "2", "import", "R2.EXP", "3", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  ASSERT_TRUE(fs.Exists("R2.EXP"));
  EXPECT_THAT(fs.FileBytes("R2.EXP"), IsEmpty());
  EXPECT_EQ(fs.FileBytes("B.SCN"), Base(false).Build());
  EXPECT_THAT(Between(result.ConsoleLines(), " Ref: 8       Instruction:delete",
                      " Ref: 12      Instruction:export"),
              ElementsAre(" Attempting to open R2.EXP (Export file)"));
  EXPECT_THAT(Between(ReportLines(fs), " Ref: 12      Instruction:export",
                      " Ref: 15      Instruction:import"),
              ElementsAre(" Imported: R2.EXP as element type 3   # 4 "));
}

TEST(ExportTest, ReplacesALongerFileWithExactlyTheElement) {
  MemoryFileSystem fs;
  // The old file is far longer than the element of 28 bytes. Writing over its start alone would
  // leave 472 bytes of 0xEE behind.
  fs.AddFile("X.EXP", Bytes(500, 0xEE));
  const Bytes source = Base().Build();
  const RunResult result = Edit(fs, source, {"export", "X.EXP", "3", "1"});
  ASSERT_EQ(result.status, 0) << result.console;
  // River 1 is the first of its class, so the chain offset is also the position of its record.
  const size_t river1 = ReadUnsignedWord(source, ChainOffsetField(kRiverClass));
  EXPECT_EQ(fs.FileBytes("X.EXP"), Slice(source, river1, 28));
  // Nothing but the echo goes to the report file.
  EXPECT_THAT(Between(ReportLines(fs), kReportEcho, " Ref: 9       Instruction:export"), IsEmpty());
}

// The range given by size is used up by the first import, so the second keeps the 77 from the
// file. The class comes from the instruction and not from the record: the third import puts the
// same polygon bytes among the navaids, as number 2 behind the existing one.
TEST(ImportTest, RangeIsWrittenIntoOneImportOnly) {
  MemoryFileSystem fs;
  const Bytes element = ElementRecord(kPolygonClass, {.range = 77});
  // Confirms that the file carries its own range at byte 7, and that it differs from 200;
  // otherwise the imports could not be told apart.
  ASSERT_EQ(element[7], 77);
  fs.AddFile("X.EXP", element);
  const RunResult result = Edit(fs, Base().Build(),
                                {"size", "200", "import", "X.EXP", "2", "import", "X.EXP", "2",
                                 "import", "X.EXP", "1", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  const Bytes expected = Base()
                             .Raw(kPolygonClass, WithRange(element, 200))
                             .Raw(kPolygonClass, element)
                             .Raw(kNavaidClass, element)
                             .Build();
  EXPECT_EQ(fs.FileBytes("B.SCN"), expected);
  Lines imported;
  for (const std::string& line : ReportLines(fs)) {
    if (line.rfind(" Imported:", 0) == 0) imported.push_back(line);
  }
  EXPECT_THAT(imported, ElementsAre(" Imported: X.EXP as element type 2   # 2 ",
                                    " Imported: X.EXP as element type 2   # 3 ",
                                    " Imported: X.EXP as element type 1   # 2 "));
  // The range is written into the element in the run, so the file itself must still hold 77.
  EXPECT_EQ(fs.FileBytes("X.EXP"), element);
}

// A range set by "size" has no room in a body shorter than 9 bytes: the import is skipped and
// the range stays for the next one.
TEST(ImportTest, ShortFileWithARangeIsSkipped) {
  MemoryFileSystem fs;
  // Eight bytes end at index 7, where the range word begins, so its second byte has no room. Nine
  // bytes just hold it.
  const Bytes shortBody = {0x3E, 8, 0, 1, 2, 3, 4, 5};
  const Bytes nine = {0x3E, 9, 0, 1, 2, 3, 4, 5, 6};
  fs.AddFile("SHORT.EXP", shortBody);
  fs.AddFile("NINE.EXP", nine);
  // The first SHORT.EXP is skipped and uses up neither the range nor an element number. NINE.EXP
  // then takes the 200 and becomes polygon 2. With no range waiting any more, the same short file
  // is accepted as polygon 3.
  const RunResult result = Edit(fs, Base().Build(),
                                {"size", "200", "import", "SHORT.EXP", "2", "import", "NINE.EXP",
                                 "2", "import", "SHORT.EXP", "2", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_THAT(Between(result.ConsoleLines(), " Ref: 7       Instruction:size",
                      " Ref: 10      Instruction:import"),
              ElementsAre(" Attempting to open SHORT.EXP (Export file)", kTooShort));
  EXPECT_THAT(Between(ReportLines(fs), " Ref: 7       Instruction:size",
                      " Ref: 10      Instruction:import"),
              ElementsAre(kTooShort));
  // The range fills a whole word, low byte first, so the 5 and 6 at the end of the nine bytes
  // become 200 and 0.
  const Bytes expected = Base()
                             .Raw(kPolygonClass, {0x3E, 9, 0, 1, 2, 3, 4, 200, 0})
                             .Raw(kPolygonClass, shortBody)
                             .Build();
  EXPECT_EQ(fs.FileBytes("B.SCN"), expected);
  EXPECT_THAT(ReportLines(fs), Contains(" Imported: NINE.EXP as element type 2   # 2 "));
  EXPECT_THAT(ReportLines(fs), Contains(" Imported: SHORT.EXP as element type 2   # 3 "));
}

// 32767 is the largest length a signed 16-bit word can hold. One byte more is refused in
// FileThatCannotBeTakenStopsAndAddsNothing.
TEST(ImportTest, LargestElementIsTaken) {
  MemoryFileSystem fs;
  Bytes big(32767, 0x42);
  // Import wants the start byte and a length word equal to the file's size; without these two the
  // file would be refused as no record.
  big[0] = kRecordStart;
  WriteWord(big, kLengthOffset, 32767);
  fs.AddFile("BIG.EXP", big);
  const RunResult result = Edit(fs, Base().Build(), {"import", "BIG.EXP", "9", "save"});
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_EQ(fs.FileBytes("B.SCN"), Base().Raw(kBuildingClass, big).Build());
}

// Skips after the report: the message on the console and in the report file, then the echo;
// no file is opened and nothing changes.
TEST(TransferTest, ChecksSkipInstructionsForMissingClassesAndElements) {
  struct Case {
    std::vector<std::string> items;
    const char* message;
  };
  // The class is checked before the element number, so 10 with 0 gives the object message. There
  // are three rivers and one line, so 3 4 and 5 2 each ask for the number just past the end.
  // MISSING.EXP does not exist, but the class is refused before that can matter.
  const Case cases[] = {
      {{"import", "MISSING.EXP", "10"}, kNoSuchObject},
      {{"import", "MISSING.EXP", "0"}, kNoSuchObject},
      {{"delete", "0", "1"}, kNoSuchObject},
      {{"delete", "10", "0"}, kNoSuchObject},
      {{"delete", "3", "0"}, kNoSuchElement},
      {{"delete", "3", "4"}, kNoSuchElement},
      {{"export", "X.EXP", "0", "1"}, kNoSuchObject},
      {{"export", "X.EXP", "10", "0"}, kNoSuchObject},
      {{"export", "X.EXP", "3", "0"}, kNoSuchElement},
      {{"export", "X.EXP", "5", "2"}, kNoSuchElement},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    std::vector<std::string> items = c.items;
    // With save behind the skipped instruction, the comparison of B.SCN shows both that the job
    // went on and that no element changed.
    items.push_back("save");
    const RunResult result = Edit(fs, Base().Build(), items);
    const std::string what = c.items[0] + " " + c.items[c.items.size() - 2] + " " + c.items.back();
    ASSERT_EQ(result.status, 0) << what << result.console;
    // Counted from word 6, an instruction of three words ends at 8 and one of four words at 9.
    const std::string echo =
        (c.items.size() == 3 ? " Ref: 8       Instruction:" : " Ref: 9       Instruction:") +
        c.items[0];
    EXPECT_THAT(Between(result.ConsoleLines(), kReportEcho, echo), ElementsAre(c.message)) << what;
    EXPECT_THAT(Between(ReportLines(fs), kReportEcho, echo), ElementsAre(c.message)) << what;
    EXPECT_FALSE(fs.Exists("X.EXP")) << what;
    EXPECT_EQ(fs.FileBytes("B.SCN"), Base().Build()) << what;
  }
}

// River 2 is in the source, yet delete and export do not find it, because the elements are known
// only once report has run. Both then fail on the report file, while import stops with a message
// about the missing report.
TEST(TransferTest, BeforeTheReport) {
  struct Case {
    std::vector<std::string> items;
    std::string console;  // the end of the console text
  };
  const Case cases[] = {
      // The skip line cannot go to a report file that is not open yet.
      {{"delete", "3", "2"},
       std::string(kNoSuchElement) + "\r\n\r\nBad file name or number at Ref: 5 (delete)\r\n"},
      {{"export", "X.EXP", "3", "2"},
       std::string(kNoSuchElement) + "\r\n\r\nBad file name or number at Ref: 5 (export)\r\n"},
      {{"import", "X.EXP", "3"},
       "\aREPORT command must preceed any requests for changes or additions\r\n\r\nSTOP at "
       "Ref: 5 (import)\r\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("X.EXP", ElementRecord(kPolygonClass, {}));
    std::vector<std::string> items = c.items;
    // Report stands behind the tested instruction, which ends the run at word 5, so it is never
    // reached and JOBS.RPT must not appear.
    items.emplace_back("report");
    const RunResult result = testing::RunJob(fs, Base().Build(), items);
    EXPECT_EQ(result.status, 1) << c.items[0];
    EXPECT_THAT(result.console, ::testing::EndsWith(c.console)) << c.items[0];
    EXPECT_FALSE(fs.Exists("JOBS.RPT")) << c.items[0];
    // The file was there before the run, so this shows that neither export nor import changed it.
    EXPECT_EQ(fs.FileBytes("X.EXP"), ElementRecord(kPolygonClass, {})) << c.items[0];
  }
}

// Whether opening, writing or closing fails, the run ends with status 1 and no partial file stays
// behind that could later be taken for a whole element.
TEST(ExportTest, FailuresLeaveNoExportFile) {
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> inject;
    const char* notice;
  };
  // River 3 has 35 bytes, so the limit of 10 is met during writing. A failure at close comes after
  // the bytes have been handed over, and the file must be gone even then. The notices give word 6,
  // where export itself stands, whereas an echo gives the last word.
  const Case cases[] = {
      {"NODIR\\X.EXP", [](MemoryFileSystem&) {}, "Path not found at Ref: 6 (export)"},
      {"X.EXP", [](MemoryFileSystem& fs) { fs.LimitSize("X.EXP", 10); },
       "Disk full at Ref: 6 (export)"},
      {"X.EXP",
       [](MemoryFileSystem& fs) {
         fs.InjectFailure("X.EXP", MemoryFileSystem::Operation::kClose, FileError::kDiskFull);
       },
       "Disk full at Ref: 6 (export)"},
      {"X.EXP",
       [](MemoryFileSystem& fs) {
         fs.InjectFailure("X.EXP", MemoryFileSystem::Operation::kOpen, FileError::kAccessError);
       },
       "Path/File access error at Ref: 6 (export)"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    c.inject(fs);
    const Bytes source = Base().Build();
    const RunResult result = Edit(fs, source, {"export", c.name, "3", "3"});
    EXPECT_EQ(result.status, 1) << c.notice;
    EXPECT_THAT(result.ConsoleLines(), Contains(c.notice));
    // The announcement comes before the attempt to open, so it is expected even where the path or
    // the open fails.
    EXPECT_THAT(result.ConsoleLines(),
                Contains(std::string(" Attempting to open ") + c.name + " (Export file)"));
    EXPECT_FALSE(fs.Exists(c.name)) << c.notice;
    EXPECT_EQ(fs.FileBytes("A.SCN"), source);
  }
}

// Replacing a file the run reads or writes would destroy the source, the report or the bodies.
TEST(ExportTest, RefusesTheFilesOfTheRun) {
  // The spelling a.scn is refused like A.SCN, so the names are compared without regard to case.
  for (const char* name : {"A.SCN", "a.scn", "JOBS.RPT", "vek.xxx"}) {
    MemoryFileSystem fs;
    const Bytes source = Base().Build();
    const RunResult result = Edit(fs, source, {"export", name, "3", "3"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_THAT(result.console,
                HasSubstr("\aExport file cannot be the input, report or temporary file, please "
                          "correct.\r\n"))
        << name;
    EXPECT_EQ(fs.FileBytes("A.SCN"), source) << name;
    // This line was written by the report before the export, so finding it shows that the report
    // file kept its contents.
    EXPECT_THAT(fs.FileText("JOBS.RPT"), HasSubstr(" Object class: building [9] total:  1 "))
        << name;
  }
}

TEST(ImportTest, FileThatCannotBeTakenStopsAndAddsNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> prepare;
    std::string console;  // the end of the console text
  };
  // A file that cannot be read gets the same notice as a missing one. The size is checked before
  // the record: the large file has a length word of 0x4242, or 16962, which does not match its
  // 32768 bytes, yet the message is about its size.
  const Case cases[] = {
      {"missing", [](MemoryFileSystem&) {},
       " Attempting to open X.EXP (Export file)\r\n\r\nFile not found at Ref: 6 (import)\r\n"},
      {"unreadable",
       [](MemoryFileSystem& fs) {
         fs.AddFile("X.EXP", ElementRecord(kPolygonClass, {}));
         fs.InjectFailure("X.EXP", MemoryFileSystem::Operation::kRead, FileError::kAccessError);
       },
       " Attempting to open X.EXP (Export file)\r\n\r\nFile not found at Ref: 6 (import)\r\n"},
      {"too large",
       [](MemoryFileSystem& fs) {
         Bytes big(32768, 0x42);
         big[0] = kRecordStart;
         fs.AddFile("X.EXP", big);
       },
       " Attempting to open X.EXP (Export file)\r\n\aImport file (X.EXP) is too large for an "
       "element, please check\r\n\r\nSTOP at Ref: 6 (import)\r\n"},
      // Bytes that do not describe themselves as a record would corrupt the created file.
      {"no record start",
       [](MemoryFileSystem& fs) {
         Bytes text = {'h', 'e', 'l', 'l', 'o', '\r', '\n'};
         fs.AddFile("X.EXP", text);
       },
       " Attempting to open X.EXP (Export file)\r\n\aImport file (X.EXP) holds no element "
       "record, please check\r\n\r\nSTOP at Ref: 6 (import)\r\n"},
      {"length word not the file's length",
       [](MemoryFileSystem& fs) {
         // The start byte is right, but the word claims 5 bytes where the file has 3, so the start
         // byte alone is not enough.
         fs.AddFile("X.EXP", Bytes{kRecordStart, 5, 0});
       },
       " Attempting to open X.EXP (Export file)\r\n\aImport file (X.EXP) holds no element "
       "record, please check\r\n\r\nSTOP at Ref: 6 (import)\r\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    c.prepare(fs);
    const RunResult result = Edit(fs, Base().Build(), {"import", "X.EXP", "2"});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_THAT(result.console, ::testing::EndsWith(c.console)) << c.what;
    // The stop leaves the temporary file behind: no body was stored in it.
    ASSERT_TRUE(fs.Exists("vek.xxx")) << c.what;
    EXPECT_THAT(fs.FileBytes("vek.xxx"), IsEmpty()) << c.what;
    // The Imported line belongs to a completed import, so none may appear when the run stops on
    // the file.
    EXPECT_THAT(ReportLines(fs), Not(Contains(HasSubstr(" Imported:")))) << c.what;
  }
}

// Export writes the body now held in the store and not the bytes of the source file, and importing
// the result must give the same body again under a new number.
TEST(ExportTest, ChangedPolygonExportsItsCurrentBody) {
  InProcessRun r(
      SceneryBuilder().Polygon(1).Polygon(2).Polygon(3).Polygon(4).Polygon(5, 128, 40).Build());
  ElementStore& store = r.run->store;
  // A recoloured polygon: the marker in front of its colour command.
  Body changed = store.GetElement(kPolygonClass, 5);
  ASSERT_EQ(changed.size(), 40u);
  // The marker adds five bytes, so the length word has to go from 40 to 45. If it stayed at 40,
  // import would refuse the exported file, because the word must equal the file's size.
  changed.insert(changed.begin() + kMarkerOffset, kAlteredMarker.begin(), kAlteredMarker.end());
  WriteWord(changed, kLengthOffset, 45);
  store.StoreElement(kPolygonClass, 5, changed, 5);

  r.Call(ExportInstruction, {"P5.EXP", "2", "5"});
  EXPECT_EQ(r.fs.FileBytes("P5.EXP"), changed);
  EXPECT_THAT(r.console.output, HasSubstr(" Attempting to open P5.EXP (Export file)\r\n"));

  r.Call(ImportInstruction, {"P5.EXP", "2"});
  ASSERT_EQ(store.Count(kPolygonClass), 6);
  EXPECT_EQ(store.GetElement(kPolygonClass, 6), changed);
  // The entry of an imported element has colour 0, although its body contains a colour command.
  EXPECT_EQ(store.Entry(kPolygonClass, 6).color, 0);
  // True means that the marker was found, as the untouched polygon 4 gives false. The marker is
  // part of the body, so an altered element still counts as altered after it has been exported and
  // imported.
  EXPECT_TRUE(CheckNotAltered(*r.run, kPolygonClass, 6));
  EXPECT_FALSE(CheckNotAltered(*r.run, kPolygonClass, 4));
}

}  // namespace
}  // namespace vek
