// Element lines read back: an edited annotation written into the record's bytes, the edits that
// cannot be written or that disagree with edited bytes refused naming the line, and the strings
// of the JSON form.
#include "tools/dump_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scenery/blocks.h"
#include "scenery/navaid.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "tools/dump.h"
#include "tools/dump_assemble.h"

namespace vek {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// The words are little-endian and count from 16384: 74 00 is 116, which gives north 16500, and 10
// 00 is 16, which gives east 16400. The frequency holds decimal digits without the leading 1, so
// 80 22 reads as 22.80 and stands for 122.80.
Bytes Atis(std::string_view identifier) {
  ComFields fields;
  fields.isAtis = true;
  fields.frequency = {0x80, 0x22};  // 122.80
  fields.north = {0x74, 0x00};      // 16500
  fields.east = {0x10, 0x00};       // 16400
  fields.range = 128;
  fields.identifier = identifier;
  Bytes record;
  WriteComRecord(fields, record);
  return record;
}

// A line after "line" with colours 12, 4 and 8: its 31-byte block at 23, the night colour at 36
// and the day colour at 53.
Bytes RecolouredLine() {
  Bytes line;
  // The three colours go in as day, dusk and night. The edits below therefore find 12 as the day
  // value and 8 as the night value on this element's line.
  WriteRecoloured(kLineClass, ElementRecord(kLineClass, {.colour = 7}), {12, 4, 8}, line);
  return line;
}

// The order of the calls matters, because elements are numbered within their class: the four
// navaids become #1 to #4, the recoloured line is line #1 and the plain one line #2. The Element
// constants below rely on this. Altered applies to the gate just before it. An identifier of
// another length moves the polygon, the lines and the gate but changes no number.
Bytes Scenery(std::string_view identifier = "A") {
  return SceneryBuilder()
      .Centre(16400.0, 16500.0)
      .Ils("110.30", 16398.75, 16500.0, /*course*/ 270)
      .Vor("113.90", 16404.0, 16503.0)
      .Ndb("350", 16390.0, 16510.0)
      .Raw(kNavaidClass, Atis(identifier))
      .Polygon(0x53)
      .Raw(kLineClass, RecolouredLine())
      .Line(0x57, {{0, 0}, {10, 0}}, {})
      .Gate()
      .Altered()
      .Build();
}

// A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test then goes on with whatever dumped holds, so a later mismatch may only follow
// from that first failure.
std::string TextOf(const Bytes& bytes, DumpKind kind = DumpKind::kScenery) {
  DumpedFile dumped;
  EXPECT_EQ(ReadDumpedBytes(bytes, kind, dumped), "");
  return DumpText(dumped, false);
}

// The text with from replaced by to on the line that begins with start; line is set to the
// line's number.
std::string EditLine(std::string text, const std::string& start, const std::string& from,
                     const std::string& to, int* line = nullptr) {
  // The newline in front ties the match to the beginning of a line. The text's first line can
  // therefore not be edited this way, and the first line that matches is the one taken.
  const size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start;
  if (at == std::string::npos) return text;
  const size_t end = text.find('\n', at + 1);
  const size_t found = text.find(from, at);
  // The search may run past the line, or find nothing and give npos, which is no smaller than any
  // end. Both cases fail here, and the text then stays as it was, so a stale pattern cannot change
  // a neighbouring line.
  EXPECT_LT(found, end) << from << " on " << start;
  if (found < end) text.replace(found, from.size(), to);
  // The count stops short of the newline at position at. One is added for that newline and one
  // because lines are numbered from 1: a match on the text's second line counts 0 and gives 2. The
  // replacement lies after at, so it does not disturb the count.
  if (line != nullptr)
    *line = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 2;
  return text;
}

// The class and number locate the record in the bytes through RecordOffset, while the line start
// locates the same record in the text. The two must name the same element, or the expected bytes
// are patched in the wrong record.
struct Element {
  int cls;
  int number;
  const char* line;  // how the element line begins
};
// The two blanks at the end belong to the pattern: they keep #1 from matching #10 or a higher
// number.
constexpr Element kIls = {1, 1, "  element navaid [1] #1  "};
constexpr Element kVor = {1, 2, "  element navaid [1] #2  "};
constexpr Element kNdb = {1, 3, "  element navaid [1] #3  "};
constexpr Element kAtis = {1, 4, "  element navaid [1] #4  "};
constexpr Element kPolygon = {2, 1, "  element polygon [2] #1  "};
constexpr Element kRecoloured = {5, 1, "  element line [5] #1  "};
constexpr Element kLine = {5, 2, "  element line [5] #2  "};
constexpr Element kGate = {8, 1, "  element gate [8] #1  "};

TEST(ElementLineTest, EditedAnnotationsAreWrittenIntoTheBytes) {
  const Bytes scenery = Scenery();
  const std::string text = TextOf(scenery);
  // One edit of an element's line, and what it must change in the file. A case may write at
  // several places, as the VOR does, whose position is stored twice.
  struct Case {
    Element element;
    std::string from;
    std::string to;
    // Record offsets and the bytes written there, as worked by hand.
    std::vector<std::pair<size_t, Bytes>> written;
  };
  // Numbers are stored low byte first: range 300 is 0x012C, so 2C 01. Coordinates are signed, in
  // 1/65536 units from 16384: north 16383.25 is -0.75, or -49152, which is FFFF4000 and is stored
  // as 00 40 FF FF. For the line, 0x57 becomes 0x5A, the high four bits staying. Its old colour
  // name stays in the text too, which is accepted as long as the number changed. A recoloured
  // line's colour takes a whole byte, so night 200 is valid there.
  const Case cases[] = {
      {kIls, "range 128", "range 300", {{kRangeOffset, {0x2C, 0x01}}}},
      {kIls, "frequency 110.30", "frequency 111.95", {{10, {0x95, 0x11}}}},
      // 15.5 units east of 16384: v = 0x000F8000.
      {kIls, "east 16398.7500", "east 16399.5", {{12, {0x00, 0x80, 0x0F, 0x00}}}},
      {kIls, "north 16500.0000", "north 16383.25", {{16, {0x00, 0x40, 0xFF, 0xFF}}}},
      // A VOR keeps its position twice: as a coordinate at 12 and as the integer word at 5.
      {kVor, "east 16404.0000", "east 16406", {{5, {0x16, 0x00}}, {12, {0x00, 0x00, 0x16, 0x00}}}},
      {kNdb, "frequency 350 kHz", "frequency 415 kHz", {{10, {0x15, 0x04}}}},
      // A radio record this system made keeps integer words: north at 3, east at 5.
      {kAtis, "north 16500.0000", "north 16501", {{3, {0x75, 0x00}}}},
      {kAtis, "frequency 122.80", "frequency 118.05", {{31, {0x05, 0x18}}}},
      // The colour number is the low four bits of the colour byte 0x53.
      {kPolygon, "colour 3 (Light blue)", "colour 12", {{26, {0x5C}}}},
      {kLine, "colour 7 (Sky blue)", "colour 10 (Sky blue)", {{24, {0x5A}}}},
      {kRecoloured, "day 12 (Red)", "day 9 (Red)", {{53, {0x09}}}},
      {kRecoloured, "night 8 (Khaki)", "night 200", {{36, {200}}}},
      // A polygon copy's colour byte follows the marker, at 31.
      {kGate, "colour 0 (Black)", "colour 5", {{31, {0x05}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The edit leaves the check value at the end of the line as it was. It no longer fits the
    // annotation's words but still fits the bytes, which is how the assembler can tell which of
    // the two was edited.
    const Assembly assembly = AssembleText(EditLine(text, c.element.line, c.from, c.to));
    ASSERT_EQ(assembly.message, "") << "line " << assembly.line;
    // The expected file is the original with just the listed bytes replaced. Comparing whole files
    // also catches a write that touches a neighbouring field or another record.
    Bytes expected = scenery;
    const size_t record = testing::RecordOffset(scenery, c.element.cls, c.element.number);
    for (const auto& [at, bytes] : c.written) {
      std::copy(bytes.begin(), bytes.end(), expected.begin() + record + at);
    }
    EXPECT_TRUE(assembly.bytes == expected);
  }
}

TEST(ElementLineTest, AnIdentifierOfAnotherLengthMovesWhatFollowsIt) {
  const std::string text = TextOf(Scenery("A"));
  EXPECT_THAT(text, HasSubstr("  identifier \"A\"  "));
  // The new identifier is one byte longer, so the records after it move. Comparing with a scenery
  // built with "KX" from the start covers the whole file and not just this record.
  const Assembly assembly = AssembleText(EditLine(text, kAtis.line, "\"A\"", "\"KX\""));
  ASSERT_EQ(assembly.message, "") << "line " << assembly.line;
  EXPECT_TRUE(assembly.bytes == Scenery("KX"));
  // Any bytes, quotes and backslashes escaped.
  const std::string odd = "Q\"\\\x01\xE9";
  EXPECT_THAT(TextOf(Scenery(odd)), HasSubstr("  identifier \"Q\\\"\\\\\\x01\\xE9\"  "));
  // The text form writes \xE9 with capitals, while the edit gives \xe9: hexadecimal escapes are
  // read in either case.
  const Assembly back =
      AssembleText(EditLine(text, kAtis.line, "\"A\"", "\"Q\\\"\\\\\\x01\\xe9\""));
  ASSERT_EQ(back.message, "") << "line " << back.line;
  EXPECT_TRUE(back.bytes == Scenery(odd));
}

// The bytes count where only they were edited, or where the annotation was edited too and says
// the same; a text without check values counts by its bytes alone.
TEST(ElementLineTest, EditedBytesCountWhereTheAnnotationAgreesOrWasNotEdited) {
  const Bytes scenery = Scenery();
  const std::string text = TextOf(scenery);
  Bytes range100 = scenery;
  // Setting the low byte is enough, because 128 and 100 both have a high byte of zero.
  range100[testing::RecordOffset(scenery, 1, 1) + kRangeOffset] = 100;
  // The ILS is the first record and 24 bytes long, hence 3E 18 00. In 80 00 4F the first two bytes
  // are the range and 4F is type 79, so the pattern fixes the place; 64 is 100. The annotation
  // still says 128.
  const std::string hexEdited = EditLine(text, "    0000: 3E 18 00", "80 00 4F", "64 00 4F");
  const size_t checkAt = text.find("  check ", text.find(kIls.line));
  std::string withoutCheck = text;
  // Sixteen characters are the two blanks, "check", a blank and eight digits.
  withoutCheck.erase(checkAt, 16);
  struct Case {
    const char* what;
    std::string text;
    Bytes expected;
  };
  // Without a check value nothing shows that the annotation was edited, so its range 100 is
  // ignored and the bytes keep 128. In the last case the annotation's check value no longer fits,
  // since the words changed order, but the fields still say what the bytes say, so nothing is
  // written.
  const Case cases[] = {
      {"bytes edited", hexEdited, range100},
      {"both edited alike", EditLine(hexEdited, kIls.line, "range 128", "range 100"), range100},
      {"annotation edited without a check value",
       EditLine(withoutCheck, kIls.line, "range 128", "range 100"), scenery},
      {"fields in another order and spacing",
       EditLine(text, kIls.line, "type 79  ILS", "ILS   type 79"), scenery},
  };
  for (const Case& c : cases) {
    const Assembly assembly = AssembleText(c.text);
    EXPECT_EQ(assembly.message, "") << c.what << " line " << assembly.line;
    EXPECT_TRUE(assembly.bytes == c.expected) << c.what;
  }
}

TEST(ElementLineTest, EditsThatCannotBeWrittenStopNamingTheLine) {
  const std::string text = TextOf(Scenery());
  // 78 is 120, so the bytes differ both from the original 128 and from the 100 that the last case
  // puts in the annotation.
  const std::string hexEdited = EditLine(text, "    0000: 3E 18 00", "80 00 4F", "78 00 4F");
  struct Case {
    Element element;
    std::string from;
    std::string to;
    std::string message;
    // An empty base stands for the unedited text, so just the case that needs edited bytes has to
    // give one.
    std::string base = {};
  };
  // The coordinate limits follow from a signed 32-bit value in 1/65536 units around 16384: it
  // reaches from 16384 - 32768 = -16384 to just below 16384 + 32768 = 49152, so 49152 itself is
  // refused. The VOR's 16404.5 lies in that span but is refused because the record also keeps an
  // integer word. A removed field is an error, not a request to keep the old value.
  const Case cases[] = {
      {kIls, "type 79", "type 80", "type cannot be written from the text: edit the bytes"},
      {kIls, "course 90", "course 91", "course cannot be written from the text: edit the bytes"},
      {kIls, "length 24", "length 25", "length cannot be written from the text: edit the bytes"},
      {kIls, "ILS", "VOR", "kind cannot be written from the text: edit the bytes"},
      {kLine, "points 2", "points 3", "points cannot be written from the text: edit the bytes"},
      {kIls, "range 128  ", "", "range is missing from the annotation (the bytes give 128)"},
      {kIls, "type 79", "type 79  colour 3", "colour: the record has no such field"},
      {kIls, "type 79", "type 79  range 100", "range is given twice"},
      {kPolygon, "colour 3 (Light blue)", "colour 3 (Red)",
       "colour: only '3' is read, not the words after it; change the value itself"},
      {kIls, "range 128", "range 40000", "range: '40000' is not a number from -32768 to 32767"},
      {kPolygon, "colour 3", "colour 16", "colour: '16' is not a colour number from 0 to 15"},
      {kIls, "frequency 110.30", "frequency 110.3",
       "frequency: '110.3' is not a frequency of the form 1ab.cd"},
      {kNdb, "frequency 350", "frequency 35", "frequency: '35' is not three digits (kilohertz)"},
      {kVor, "east 16404.0000", "east 16404.5",
       "east: '16404.5' does not fit the record (coordinates run from -16384 up to 49152; radio "
       "records and beacons keep whole units)"},
      {kIls, "east 16398.7500", "east 49152",
       "east: '49152' does not fit the record (coordinates run from -16384 up to 49152; radio "
       "records and beacons keep whole units)"},
      {kAtis, "identifier \"A\"", "identifier A", "identifier: 'A' is not a text in double quotes"},
      {kIls, "range 128", "range 100",
       "the bytes and the annotation were both edited and disagree on range (100 in the "
       "annotation, 120 in the bytes): make them agree, or remove the check value to take the "
       "bytes",
       hexEdited},
  };
  for (const Case& c : cases) {
    int line = 0;
    // EditLine sets line while the argument is worked out, before the checks below compare it with
    // the line the assembler names.
    const Assembly assembly =
        AssembleText(EditLine(c.base.empty() ? text : c.base, c.element.line, c.from, c.to, &line));
    EXPECT_EQ(assembly.message, c.message) << c.to;
    EXPECT_EQ(assembly.line, line) << c.to;
    // A refused text must give no bytes at all, not a file written up to the point of the error.
    EXPECT_TRUE(assembly.bytes.empty()) << c.to;
  }
  int line = 0;
  // Two digits put in front of the eight make ten, so the check value itself is malformed and is
  // refused before it can be compared with anything.
  const Assembly broken = AssembleText(EditLine(text, kIls.line, "  check ", "  check 12", &line));
  EXPECT_EQ(broken.line, line);
  EXPECT_THAT(broken.message, HasSubstr("is not eight hexadecimal digits"));
}

// A library object's or export file's record has no class yet: its range is the field that can
// be written.
TEST(ElementLineTest, LibraryAndExportRecordsTakeTheirRange) {
  const Bytes record = {0x3E, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x2C, 0x01, 0x05};
  Bytes edited = record;
  // Both bytes of the range have to change: 300 is 2C 01 and 7 is 07 00, so a leftover high byte
  // would read as 263.
  edited[7] = 0x07;
  edited[8] = 0x00;
  const Bytes library = LibraryObject(record, {{'r', 9}});
  Bytes editedLibrary = library;
  // A library object begins with a two-byte word, so its record starts at file offset 2.
  std::copy(edited.begin(), edited.end(), editedLibrary.begin() + 2);
  for (const auto& [kind, bytes, expected] :
       {std::tuple(DumpKind::kExport, record, edited),
        std::tuple(DumpKind::kLibrary, library, editedLibrary)}) {
    const std::string text = TextOf(bytes, kind);
    // With no class or number, two blanks follow "element" directly, and that is what the pattern
    // matches.
    EXPECT_EQ(AssembleText(EditLine(text, "  element  ", "range 300", "range 7")).bytes, expected);
    EXPECT_EQ(AssembleText(EditLine(text, "  element  ", "type 5", "type 6")).message,
              "type cannot be written from the text: edit the bytes");
  }
}

TEST(JsonStringTest, EscapesByTheJsonRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"KX", "\"KX\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\SCENERY", "\"C:\\\\SCENERY\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x00\x01\x1F", 3), "\"\\u0000\\u0001\\u001F\""},
      {"\x7F\x80\xE9\xFF", "\"\\u007F\\u0080\\u00E9\\u00FF\""},
  };
  for (const auto& [bytes, json] : cases) EXPECT_EQ(JsonString(bytes), json);
  // In the dump: the identifier of an ATIS record.
  DumpedFile dumped;
  ASSERT_EQ(ReadDumpedBytes(Scenery("Q\"\\\x01\xE9"), DumpKind::kScenery, dumped), "");
  // The text form writes the same two bytes as \x01 and \xE9, an escape that JSON does not have.
  EXPECT_THAT(DumpJson(dumped), HasSubstr("\"identifier\": \"Q\\\"\\\\\\u0001\\u00E9\""));
}

}  // namespace
}  // namespace vek
