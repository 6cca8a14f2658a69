// The text form of a scenery, its JSON, and the assembler that turns the text back into bytes.
#include "tools/dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/span_file.h"
#include "scenery/encoding.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/workload.h"
#include "tools/dump_assemble.h"

namespace vek {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;

std::string DumpOf(const Bytes& bytes, bool offsets = false, DumpKind kind = DumpKind::kScenery) {
  DumpedFile dumped;
  // A refused read is reported but does not stop the test, so the text returned after it describes
  // whatever dumped holds by then.
  EXPECT_EQ(ReadDumpedBytes(bytes, kind, dumped), "");
  return DumpText(dumped, offsets);
}

// CRC-16/CCITT-FALSE, worked bit by bit from the polynomial 0x1021 and the initial 0xFFFF.
uint16_t Crc(std::string_view bytes) {
  uint32_t crc = 0xFFFF;
  for (unsigned char c : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      // Message bits enter from the highest down. The shift leaves higher bits of the byte in
      // place, so the final & 1 keeps just the one being fed in.
      const bool top = ((crc >> 15) ^ (c >> bit)) & 1;
      // The register sits in 32 bits, so the mask drops the bit that leaves the sixteen. For the
      // first bit of "1", which is 0, top is 1 and FFFF becomes FFFE ^ 1021 = EFDF.
      crc = ((crc << 1) & 0xFFFF) ^ (top ? 0x1021 : 0);
    }
  }
  return static_cast<uint16_t>(crc);
}

TEST(DumpTest, CheckValuesUseTheStandardCrc) {
  // This pins the helper itself to a known value. The expected check values in the tests below are
  // worked with it, so they do not depend on the program's own CRC.
  EXPECT_EQ(Crc("123456789"), 0x29B1);  // the check value of CRC-16/CCITT-FALSE
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  // Extraction skips runs of blanks, so no word is empty and the number of blanks between fields
  // does not count.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The element lines of a text with their check values: the CRC of the record's bytes (the hex
// lines after it), then the CRC of the annotation's words, the fields after the element's
// number, joined by one blank.
std::string WithChecks(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    // A search with rfind at position 0 can match at the beginning only, so this asks whether the
    // line starts with the word.
    if (line.rfind("  element", 0) == 0) {
      std::string bytes;
      // Four blanks and a 0 mark a line of record bytes. Patch and gap lines have two blanks, so
      // they end the record. The 0 is the first digit of the line's offset, which limits this
      // helper to records of up to 4,096 bytes.
      for (size_t h = k + 1; h < lines.size() && lines[h].rfind("    0", 0) == 0; ++h) {
        // Ten characters are skipped: four blanks, the four-digit offset, the colon and a blank.
        for (const std::string& w : Words(lines[h].substr(10))) {
          bytes += static_cast<char>(std::stoi(w, nullptr, 16));
        }
      }
      std::vector<std::string> words = Words(line);
      // Words are never empty, so looking at the first character is valid.
      const auto number = std::find_if(words.begin(), words.end(),
                                       [](const std::string& w) { return w[0] == '#'; });
      std::string annotation;
      // Library and export elements have no number, so their annotation begins right after the
      // word "element": "element length 12 range 128 type 9" gives "length 12 range 128 type 9".
      // For "element navaid [1] #1 length 24" it begins at "length".
      for (auto w = number == words.end() ? words.begin() + 1 : number + 1; w != words.end(); ++w) {
        annotation += (annotation.empty() ? "" : " ") + *w;
      }
      char check[32];
      // The record's CRC comes first and the annotation's second, four digits each, so a change in
      // one half tells which side was edited.
      std::snprintf(check, sizeof check, "  check %04X%04X", Crc(bytes), Crc(annotation));
      line += check;
    }
    text += line + "\n";
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // On a last line without a newline, end is npos and the length is cut to what is left. Blank
    // lines are kept, so index k is line k + 1, while a newline at the very end adds no empty
    // line.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Header of 36 bytes, an ILS, a line with a dotted segment and a five-byte gate: 109 bytes.
Bytes Fixture() {
  // The parts add up as follows: the ILS takes 36 to 59 and chain 1's terminator is at 60. The
  // empty chains 2 to 4 are one byte each, at 61 to 63. The line takes 64 to 98 and its terminator
  // is at 99. Chains 6 and 7 are at 100 and 101, the gate takes 102 to 106, its terminator is at
  // 107, and chain 9 is at 108. That makes 109 bytes.
  return SceneryBuilder()
      .Centre(16400.0, 16500.5)
      .HeaderLength(36)
      .Ils("110.30", 16398.75, 16500.0, /*course*/ 270)
      .Line(7, {{0, 0}, {100, 0}}, {kDottedNext})
      .Raw(kGateClass, {0x3E, 0x05, 0x00, 0x01, 0x02})
      .Build();
}

// The fixture's text, line by line: header 2 to 15, chain 1 at 17, the line's element at 29,
// the gate's at 39, chain 9 at 42.
const char* const kFixtureText[] = {
    "scenery  text of a scenery file; vek-dump --assemble TEXT OUTPUT writes the file again",
    "header",
    "  size auto",
    "  offset 1 auto  navaid",
    "  offset 2 auto  polygon",
    "  offset 3 auto  river",
    "  offset 4 auto  road",
    "  offset 5 auto  line",
    "  offset 6 auto  runway",
    "  offset 7 auto  mountain",
    "  offset 8 auto  gate",
    "  offset 9 auto  building",
    "  centre 00 00 10 00 00 80 74 00  east 16400.0000  north 16500.5000",
    "  0002: 82 83 84 85 86 87",
    "  0022: 82 83",
    "",
    "chain 1 navaid  1 element",
    "  element navaid [1] #1  length 24  range 128  type 79  ILS  frequency 110.30  course 90  "
    "east 16398.7500  north 16500.0000",
    "    0000: 3E 18 00 A3 A4 A5 A6 80 00 4F 30 10 00 C0 0E 00",
    "    0010: 00 00 74 00 0E 01 A6 A7",
    "",
    "chain 2 polygon  0 elements",
    "",
    "chain 3 river  0 elements",
    "",
    "chain 4 road  0 elements",
    "",
    "chain 5 line  1 element",
    "  element line [5] #1  length 35  range 128  type 0  colour 7 (Sky blue)  points 2  dotted 1"
    "  east 16400.0000  north 16500.5000",
    "    0000: 3E 23 00 A3 A4 A5 A6 80 00 00 AA 00 00 10 00 AF",
    "    0010: A0 A1 A2 00 80 74 00 12 07 A9 00 00 00 00 41 64",
    "    0020: 00 00 00",
    "",
    "chain 6 runway  0 elements",
    "",
    "chain 7 mountain  0 elements",
    "",
    "chain 8 gate  1 element",
    "  element gate [8] #1  length 5",
    "    0000: 3E 05 00 01 02",
    "",
    "chain 9 building  0 elements",
};

std::string FixtureText() {
  // The table above holds the lines without check values. A test that looks for an element line
  // must therefore take it from this text and not from the table; the byte lines are the same in
  // both.
  return WithChecks(std::vector<std::string>(std::begin(kFixtureText), std::end(kFixtureText)));
}

TEST(DumpTest, TextGivesTheHeaderFieldsAndEveryRecordWithItsFieldsAndBytes) {
  // The size is checked first, because the positions in the expected lines hold for this length
  // alone.
  ASSERT_EQ(Fixture().size(), 109u);
  EXPECT_EQ(DumpOf(Fixture()), FixtureText());
}

TEST(DumpTest, OffsetsAddFilePositionsAndTheHeaderWordsValues) {
  const std::vector<std::string> lines = Lines(DumpOf(Fixture(), /*offsets*/ true));
  // The lines are picked by index below, so a different count has to stop the test here.
  ASSERT_EQ(lines.size(), std::size(kFixtureText));
  // Chain 5 begins at 36 + 24 + 1 + 3 = 64, the gate at 64 + 35 + 1 + 2 = 102.
  EXPECT_EQ(lines[2], "  size auto  109");
  // Without offsets the line says just "auto": the position is extra information and the word
  // still reads as auto when the text is assembled.
  EXPECT_EQ(lines[7], "  offset 5 auto  line at 64");
  EXPECT_EQ(lines[27], "chain 5 line  1 element  at 64  terminator at 99");
  EXPECT_EQ(lines[28].substr(0, 39), "  element line [5] #1  at 64  length 35");
  // The offset is no part of the annotation: the check value is the one without it.
  EXPECT_EQ(lines[38], "  element gate [8] #1  at 102  " + Lines(FixtureText())[38].substr(23));
  // An empty chain begins at its own terminator, so both positions are 108.
  EXPECT_EQ(lines[41], "chain 9 building  0 elements  at 108  terminator at 108");
}

TEST(DumpTest, AlteredRecordsShowTheColoursThisSystemWrote) {
  // A line after "line" with colours 12, 4 and 8: the 31-byte block at 23.
  Bytes line = {0x3E, 0,    0,    0xA3, 0xA4, 0xA5, 0xA6, 0x80, 0x00, 0x00, 0xAA, 0x00,
                0x00, 0x10, 0x00, 0xAF, 0xA0, 0xA1, 0xA2, 0x00, 0x00, 0x74, 0x00};
  // Within the block the night colour is at 13, the dusk colour at 25 and the day colour is the
  // last byte, at 30. Added to 23, that gives 36, 48 and 53 in the record.
  const Bytes block = {0x0B, 0x05, 0x00, 0x58, 0x58, 0x23, 0x0C, 0x00, 0x8C, 0x02, 0x04,
                       0x00, 0x12, 0x08, 0x0B, 0x11, 0x00, 0x23, 0x0C, 0x00, 0x8C, 0x02,
                       0x02, 0x00, 0x12, 0x04, 0x0B, 0x05, 0x00, 0x12, 0x0C};
  line.insert(line.end(), block.begin(), block.end());
  // The two bytes after 3E were left zero above. The record is 23 + 31 = 54 bytes long, and the
  // dump must show that length.
  line = testing::WithLength(line);
  // Altered applies to the element added just before it, and At sets the gate's position, so the
  // order of the calls matters. The line is already in its altered form as raw bytes.
  const Bytes scenery = SceneryBuilder()
                            .Vor("121.75", 16400.0, 16500.0)
                            .Altered()
                            .Raw(kLineClass, line)
                            .Gate()
                            .At(16402.0, 16500.0)
                            .Altered()
                            .Build();
  const std::string text = DumpOf(scenery);
  // The pattern stops after "check ", so this test fixes the fields and their order but leaves the
  // check values to the fixture's test.
  EXPECT_THAT(text,
              HasSubstr("  element navaid [1] #1  length 45  range 128  type 11  altered  "
                        "radio  frequency 121.75  east 16400.0000  north 16500.0000  check "));
  EXPECT_THAT(text, HasSubstr("  element line [5] #1  length 54  range 128  type 0  altered  "
                              "day 12 (Red)  dusk 4 (Orange)  night 8 (Khaki)  east 16400.0000  "
                              "north 16500.0000  check "));
  // The polygon copy's colour byte 0 at 31, its position at 11 and 19.
  EXPECT_THAT(text, HasSubstr("  element gate [8] #1  length 33  range 128  type 0  altered  "
                              "colour 0 (Black)  east 16402.0000  north 16500.0000  check "));
}

TEST(DumpTest, JsonHasTheHeaderTheChainsAndEveryElementWithItsBytes) {
  DumpedFile dumped;
  ASSERT_EQ(ReadDumpedBytes(Fixture(), DumpKind::kScenery, dumped), "");
  const std::string json = DumpJson(dumped);
  EXPECT_THAT(json, StartsWith("{\n  \"format\": \"vek-dump\",\n  \"formatVersion\": 1,\n"
                               "  \"file\": \"scenery\",\n  \"fileLength\": 109,\n"));
  // The size word 109 is 6D and the first chain offset 36 is 24, and both can be seen again in the
  // header bytes that the string begins with.
  EXPECT_THAT(json, HasSubstr("\"header\": {\"length\": 36, \"sizeWord\": 109, \"chainOffsets\": "
                              "[36, 61, 62, 63, 64, 100, 101, 102, 108], \"centreEast\": 16400, "
                              "\"centreNorth\": 16500.5, \"bytes\": \"6D008283848586872400"));
  EXPECT_THAT(json, HasSubstr("{\"class\": 5, \"name\": \"line\", \"offset\": 64, \"terminator\": "
                              "99, \"elements\": 1, \"gap\": \"\"}"));
  // The frequency is a string, which keeps its last zero, while coordinates are plain numbers, so
  // north is 16500 without decimals. The bytes hold the course as 0E 01, which is 270, and the
  // field gives it as 90.
  EXPECT_THAT(json, HasSubstr("{\"class\": 1, \"name\": \"navaid\", \"number\": 1, \"offset\": 36, "
                              "\"length\": 24, \"range\": 128, \"type\": 79, \"altered\": false, "
                              "\"kind\": \"ILS\", \"frequency\": \"110.30\", \"course\": 90, "
                              "\"east\": 16398.75, \"north\": 16500, \"bytes\": "
                              "\"3E1800A3A4A5A680004F301000C00E00000074000E01A6A7\"}"));
  // The gate has five bytes and the range begins at byte 7, so range and type are left out instead
  // of being given as zero.
  EXPECT_THAT(json, HasSubstr("{\"class\": 8, \"name\": \"gate\", \"number\": 1, \"offset\": 102, "
                              "\"length\": 5, \"altered\": false, \"bytes\": \"3E05000102\"}"));
}

// Every scenery the tests read, assembled from its text (with and without offsets), is the
// same file again.
void ExpectRoundTrip(const Bytes& scenery, const std::string& what) {
  // The form with offsets adds positions such as "at 64" that the assembler has to read past. Both
  // forms must give the same bytes.
  for (bool offsets : {false, true}) {
    const Assembly assembly = AssembleText(DumpOf(scenery, offsets));
    EXPECT_EQ(assembly.message, "") << what << " line " << assembly.line;
    EXPECT_TRUE(assembly.bytes == scenery) << what << (offsets ? " with offsets" : "");
  }
}

TEST(DumpTest, TextOfEveryReadableSceneryAssemblesToTheSameBytes) {
  SceneryBuilder full;
  // 600 elements are the most a chain may hold; the refusal test below shows that the 601st is
  // rejected.
  for (int i = 0; i < 600; ++i) full.Road();
  const std::vector<std::pair<std::string, Bytes>> sceneries = {
      {"fixture", Fixture()},
      {"small", SmallScenery()},
      {"every chain empty", SceneryBuilder().Build()},
      {"a full class", full.Build()},
      {"altered forms", SceneryBuilder()
                            .Vor("121.75", 16400.0, 16500.0)
                            .Altered()
                            .Polygon(3, 128, 60)
                            .Altered()
                            .Gate(96)
                            .Altered()
                            .Build()},
      {"long header", SceneryBuilder().HeaderLength(300).Building(7, 200).Build()},
  };
  for (const auto& [what, bytes] : sceneries) ExpectRoundTrip(bytes, what);
  // These sceneries come from the benchmark's workload, so the texts are also tried at the sizes
  // used there.
  for (int tag : bench::kSizeTags) {
    const bench::Scenery s = bench::MakeScenery(tag);
    ExpectRoundTrip(s.bytes, s.name);
  }
}

TEST(DumpTest, FuzzCorpusSceneriesThatReadAssembleToTheSameBytes) {
  int readable = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VEK_CORPUS_DIR) / "report")) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra brackets around the first iterator are needed: without them the line would declare
    // a function named bytes.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DumpedFile dumped;
    // A corpus file that does not read as a scenery has no text to assemble, so it is passed over
    // and not counted.
    if (!ReadDumpedBytes(bytes, DumpKind::kScenery, dumped).empty()) continue;
    ++readable;
    ExpectRoundTrip(bytes, entry.path().filename().string());
  }
  // Without this the test would pass even if no corpus file could be read.
  EXPECT_GT(readable, 0);
}

// A size word that is not the file's length is kept as a number; bytes after chain 9's
// terminator, and bytes between chains that the walk skips, are kept as gaps.
TEST(DumpTest, SizeWordsAndUnreadBytesThatRecordsDoNotGiveAreKept) {
  // Header 50, a road of 23 bytes in chain 4 at 53: chain 9's terminator at 81, so the size
  // word says 82 and the file has 85 bytes.
  const Bytes trailing = SceneryBuilder().Road().Trailing({0x01, 0x02, 0x03}).Build();
  // The size word covers the file up to chain 9's terminator. Its 82 differs from the file's
  // length of 85, so the text has to give the number, as "auto" would assemble to 85.
  ASSERT_EQ(trailing.size(), 85u);
  const std::string text = DumpOf(trailing);
  EXPECT_THAT(text, HasSubstr("\n  size 82\n"));
  EXPECT_THAT(text, HasSubstr("chain 9 building  0 elements\n"
                              "  gap  3 bytes after the terminator\n"
                              "    0000: 01 02 03\n"));
  ExpectRoundTrip(trailing, "trailing bytes");

  // Chain 2 is said to begin three bytes after chain 1's terminator (at 50).
  const Bytes skipped =
      SceneryBuilder().Raw(2, {0x11, 0x22, 0x33}).Polygon(3).ChainOffset(2, 54).Build();
  // Chain 1's terminator is at 50, the three raw bytes are at 51 to 53 and chain 2 is said to
  // begin at 54, so the walk never reads them as a record. The text lists them under chain 1,
  // which they follow.
  EXPECT_THAT(DumpOf(skipped), HasSubstr("chain 1 navaid  0 elements\n"
                                         "  gap  3 bytes after the terminator\n"
                                         "    0000: 11 22 33\n\n"
                                         "chain 2 polygon  1 element\n"));
  ExpectRoundTrip(skipped, "bytes between chains");

  // Chains 3 and 1 share one terminator: no layout of one chain after another gives this file,
  // so the text gives its bytes after the header in file order and every offset as a number.
  const Bytes shared = SceneryBuilder().Road().ChainOffset(3, 50).Build();
  // Chain 3's offset points at chain 1's terminator at 50, so the terminator built for chain 3, at
  // 52, belongs to no chain. Chain 1 still begins where it would by itself and stays auto.
  const std::string sharedText = DumpOf(shared);
  EXPECT_THAT(sharedText, HasSubstr("\n  offset 1 auto  navaid\n  offset 2 51  polygon\n"
                                    "  offset 3 50  river\n  offset 4 53  road\n"));
  // The chains and elements are given as comment lines here. They still tell a reader what the
  // bytes hold, but the file is made from the offsets and the raw bytes alone.
  EXPECT_THAT(sharedText, HasSubstr("\n# chain 4 road  1 element  at 53  terminator at 76\n"
                                    "#   element road [4] #1  at 53  length 23"));
  // The file has 82 bytes, so 32 follow the 50-byte header. The label 0032 is hexadecimal for 50.
  // The bytes begin with the three terminators, and the road starts after them with its length 17,
  // which is 23.
  EXPECT_THAT(sharedText, HasSubstr("\nraw  32 bytes in file order from offset 50: the chains "
                                    "overlap or are out of class order\n  0032: 79 79 79 3E 17"));
  ExpectRoundTrip(shared, "shared terminator");
}

std::string Edited(std::string text, const std::string& from, const std::string& to) {
  // The first match anywhere in the text is replaced, and the pattern may span lines, so it has to
  // be long enough to be found first at the intended place.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DumpTest, EditsOfTheTextGiveAConsistentFile) {
  const std::string text = FixtureText();
  const Bytes fixture = Fixture();
  struct Case {
    const char* what;
    std::string text;
    Bytes expected;
  };
  Bytes range = fixture;
  // The ILS is the first record, right after the 36-byte header. 78 is 120.
  range[36 + kRangeOffset] = 0x78;
  // The first edit leaves "range 128" in the annotation, and the edited bytes win. In the second
  // the element line comes from the full text because it ends in a check value. The chain line
  // goes on saying "1 element", which does no harm, since the records are counted from the element
  // lines. The third shows that indentation, names, counts, byte offsets and check values may all
  // be left out.
  const Case cases[] = {
      {"range byte of the ILS", Edited(text, "A6 80 00 4F", "A6 78 00 4F"), range},
      {"ILS removed",
       Edited(text, Lines(text)[17] + "\n" + kFixtureText[18] + "\n" + kFixtureText[19] + "\n", ""),
       SceneryBuilder()
           .Centre(16400.0, 16500.5)
           .HeaderLength(36)
           .Line(7, {{0, 0}, {100, 0}}, {kDottedNext})
           .Raw(kGateClass, {0x3E, 0x05, 0x00, 0x01, 0x02})
           .Build()},
      {"building added, its bytes on a line of their own and in lower case",
       Edited(text, "chain 9 building  0 elements\n", "chain 9 building\nelement\n3e 04\n00 ff\n"),
       SceneryBuilder()
           .Centre(16400.0, 16500.5)
           .HeaderLength(36)
           .Ils("110.30", 16398.75, 16500.0, 270)
           .Line(7, {{0, 0}, {100, 0}}, {kDottedNext})
           .Raw(kGateClass, {0x3E, 0x05, 0x00, 0x01, 0x02})
           .Raw(kBuildingClass, {0x3E, 0x04, 0x00, 0xFF})
           .Build()},
  };
  for (const Case& c : cases) {
    const Assembly assembly = AssembleText(c.text);
    EXPECT_EQ(assembly.message, "") << c.what << " line " << assembly.line;
    EXPECT_TRUE(assembly.bytes == c.expected) << c.what;
  }
}

// "header" and nine empty chains: 34 header bytes and nine terminators.
std::string SmallText(const std::string& chainOne) {
  std::string text = "header\nsize auto\n";
  for (int cls = 1; cls <= 9; ++cls) text += "offset " + std::to_string(cls) + " auto\n";
  text += "centre 00 00 00 00 00 00 00 00\n0002: 00 00 00 00 00 00\nchain 1\n" + chainOne;
  for (int cls = 2; cls <= 9; ++cls) text += "chain " + std::to_string(cls) + "\n";
  return text;
}

// A text whose records, of bytes in all, stand in chain full: records of at most 16,000 bytes,
// each its start, its length word and zeros.
std::string TextWithRecordBytes(int full, size_t bytes) {
  std::string text = "header\nsize auto\n";
  for (int cls = 1; cls <= 9; ++cls) text += "offset " + std::to_string(cls) + " auto\n";
  text += "centre 00 00 00 00 00 00 00 00\n0002: 00 00 00 00 00 00\n";
  for (int cls = 1; cls <= 9; ++cls) {
    text += "chain " + std::to_string(cls) + "\n";
    // Chains other than full begin with nothing left and get no record. The last record takes the
    // remainder, which must be at least 3 bytes to hold its start and length word: 65,492 gives
    // four records of 16,000 and one of 1,492.
    for (size_t left = cls == full ? bytes : 0; left > 0;) {
      const size_t length = std::min<size_t>(left, 16000);
      left -= length;
      char head[32];
      // The length word is written low byte first: 16,000 is 3E80, so the record begins 3E 80 3E.
      std::snprintf(head, sizeof head, "element\n3E %02zX %02zX", length % 256, length / 256);
      text += head;
      // Three bytes are already written, so k starts at 3. A new line begins at each multiple of
      // 16, which makes a record of 16,000 bytes exactly 1,000 lines.
      for (size_t k = 3; k < length; ++k) text += k % 16 == 0 ? "\n00" : " 00";
      text += "\n";
    }
  }
  return text;
}

// 34 header bytes and 9 terminators: 65,492 bytes of records make the largest scenery, whether
// the last byte comes in the last chain or before the last chain begins.
TEST(DumpTest, TheLargestSceneryAssembles) {
  // In chain 9 one terminator follows the records, in chain 1 nine do. The limit has to allow for
  // the terminators still to come and yet accept this exact size: 34 + 9 + 65,492 = 65,535.
  for (int full : {1, 9}) {
    const Assembly assembly = AssembleText(TextWithRecordBytes(full, 65492));
    EXPECT_EQ(assembly.message, "") << "records in chain " << full;
    EXPECT_EQ(assembly.bytes.size(), 65535u) << "records in chain " << full;
  }
}

// A text the assembler refuses, the line it names and why.
struct Refusal {
  const char* what;
  std::string text;
  // Counted from 1. For a record that is wrong as a whole this is its element line, and for a
  // malformed byte it is the line the byte stands on.
  int line;
  std::string message;
};

void ExpectRefused(std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    const Assembly assembly = AssembleText(c.text);
    EXPECT_EQ(assembly.message, c.message) << c.what;
    EXPECT_EQ(assembly.line, c.line) << c.what;
    // A refusal leaves no partial file behind that could be taken for a result.
    EXPECT_TRUE(assembly.bytes.empty()) << c.what;
  }
}

TEST(DumpTest, TextsThatFormNoSceneryAreRefusedNamingTheLine) {
  const std::string text = FixtureText();
  // This record does not begin with 3E and its length word is 0, yet the expected message is about
  // the size. The limit is applied while the bytes come in, before the record is complete and its
  // first bytes are checked.
  std::string bigRecord = "element\n";  // line 15, then 16 bytes a line
  for (int k = 0; k < 5000; ++k) bigRecord += "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
  std::string manyRecords;
  // 3E 03 00 is a start and a length word and nothing else, which keeps 601 records far below the
  // size limit, so the count is what is refused.
  for (int k = 0; k < 601; ++k) manyRecords += "element\n3E 03 00\n";
  // The lines follow the fixture's table, where index k is line k + 1: the gate's element is on 39
  // and its bytes on 40. For chain 9, the fifth record of 1,493 bytes has its element line on 23 +
  // 4 * 1001 = 4027 and its 94 byte lines on 4028 to 4121. With the records in chain 8 everything
  // comes one line earlier, so the line "chain 9" is 4121.
  const Refusal cases[] = {
      {"length word broken", Edited(text, "3E 05 00 01 02", "3E 06 00 01 02"), 39,
       "the length word says 6, the record has 5 bytes"},
      {"record not starting with >", Edited(text, "3E 05 00 01 02", "3D 05 00 01 02"), 39,
       "a record begins with 3E (\">\"), this one with 3D"},
      {"not a byte", Edited(text, "3E 05 00 01 02", "3E 05 00 01 0G"), 40,
       "'0G' is not a byte (two hexadecimal digits)"},
      {"chain offset that is not where the chain lands",
       Edited(text, "offset 5 auto", "offset 5 63"), 8,
       "offset 5 is 63, but chain 5 begins at 64: write auto"},
      {"chain 9 missing", Edited(text, "chain 9 building  0 elements\n", ""), 41,
       "the text ends before chain 9"},
      {"chains out of order", Edited(text, "chain 3 river", "chain 4 river"), 24,
       "chain 3 comes next"},
      {"bytes before any element", Edited(text, "chain 2 polygon  0 elements\n", "chain 2\n00\n"),
       23, "bytes outside an element (an element line begins each record)"},
      {"a header without its centre", Edited(text, "  centre", "# centre"), 2,
       "the header has no centre line"},
      {"unknown line", Edited(text, "chain 6 runway", "chian 6 runway"), 34,
       "'chian' begins no line of the text form"},
      {"under 50 bytes", SmallText(""), 22,
       "the scenery would be 43 bytes; a scenery holds at least 50"},
      // 34 header bytes, chain 1's terminator, then 16 bytes a line from line 16 on: line
      // 16 + 4093 takes the file past 65,535 bytes (35 + 16 * 4094 = 65,539).
      {"over 65,535 bytes", SmallText(bigRecord), 4109,
       "the scenery would be longer than 65,535 bytes"},
      // Five records of chain 9 from line 23, the last byte on line 4121; or of chain 8, chain 9
      // beginning on line 4121.
      {"65,536 bytes", TextWithRecordBytes(9, 65493), 4121,
       "the scenery would be longer than 65,535 bytes"},
      {"65,536 bytes with chain 9", TextWithRecordBytes(8, 65493), 4121,
       "the scenery would be longer than 65,535 bytes"},
      // Element k of chain 1 on line 13 + 2k.
      {"601 elements in a class", SmallText(manyRecords), 1215,
       "chain 1 holds more than 600 elements"},
      {"no header", "chain 1\n", 1, "a chain before the header"},
      {"empty text", "", 1, "no header: the text describes no scenery"},
  };
  ExpectRefused(cases);
}

// The text of a created file after "line" differs from its source's in the edited elements'
// lines only; the header's words stay auto although the chains after the lines moved.
TEST(DumpTest, CreatedFileAfterALineEditDiffersOnlyInTheEditedElements) {
  MemoryFileSystem fs;
  // The first and third lines have colour 7 and the second has 9, so the edit must pass over the
  // second. The polygon also has colour 7, but the command names lines, so it must stay as it is.
  const Bytes source = SceneryBuilder()
                           .Polygon(7)
                           .Line(7, {{0, 0}, {100, 0}}, {kDottedNext})
                           .Line(9, {{0, 0}, {0, 40}}, {kPlainNext})
                           .Line(7, {{5, 5}, {50, 5}}, {kPlainNext})
                           .Runway()
                           .Build();
  fs.AddFile("A.SCN", source);
  const testing::RunResult run = testing::RunCommandFile(
      fs, testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "find", "color", "7",
                                "color", "12", "4", "8", "line", "save"}));
  // If the command fails there is no output file to compare, so the test stops here and shows the
  // console text.
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<std::string> before = Lines(DumpOf(source));
  const std::vector<std::string> after = Lines(DumpOf(fs.FileBytes("B.SCN")));

  // Sections: the header, each chain line, each element with its bytes.
  auto sections = [](const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : lines) {
      // The test for an empty list opens the first section for the header, whose lines begin with
      // neither word. A chain line forms a section with the blank line before the next chain, or
      // stands alone before an element.
      if (out.empty() || line.rfind("chain ", 0) == 0 || line.rfind("  element ", 0) == 0) {
        out.emplace_back();
      }
      out.back().push_back(line);
    }
    return out;
  };
  const auto a = sections(before);
  const auto b = sections(after);
  // Sections are compared by index, so the two files must have the same number of them. A lost or
  // added element stops the test here.
  ASSERT_EQ(a.size(), b.size());
  std::vector<std::string> changed;
  for (size_t k = 0; k < a.size(); ++k) {
    // 23 characters reach past the element's number and its two blanks. They leave out the length
    // and colours, which differ after the edit.
    if (a[k] != b[k]) changed.push_back(b[k][0].substr(0, 23));
  }
  EXPECT_EQ(changed,
            std::vector<std::string>({"  element line [5] #1  ", "  element line [5] #3  "}));
  // Equal headers would also hold numbers in both files; these lines make sure the words are auto.
  EXPECT_THAT(after, ::testing::Contains("  size auto"));
  EXPECT_THAT(after, ::testing::Contains("  offset 6 auto  runway"));
}

// A 12-byte record (range 128, type 9), four patches (one partly, one not at all in the record)
// and two bytes after the end code: L = 14, entries at 14, the end code at 26, 29 bytes.
const Bytes kLibraryRecord = {0x3E, 0x0C, 0x00, 0x01, 0x02, 0x03,
                              0x04, 0x80, 0x00, 0x09, 0xAA, 0xBB};

Bytes LibraryFixture() {
  // A patch's offset counts from the start of the file, where the record begins at 2, so N 5 is
  // record byte 3. The entries take three bytes each: 14 + 4 * 3 = 26 for the end code.
  Bytes file = LibraryObject(kLibraryRecord, {{'N', 5}, {3, 13}, {'E', 12}, {'r', 1}});
  file.insert(file.end(), {0x01, 0x02});
  return file;
}

// E 12 is four bytes wide from record byte 10, and the record ends at 11, so two of them fall
// outside. r 1 lies before the record, which starts at file offset 2. Both entries are kept and
// explained, since the file must come back unchanged.
const char* const kLibraryText[] = {
    "library  text of a library object file; vek-dump --assemble TEXT OUTPUT writes the file again",
    "  element  length 12  range 128  type 9",
    "    0000: 3E 0C 00 01 02 03 04 80 00 09 AA BB",
    "  patch N 5  north coordinate, 4 bytes at record bytes 3 to 6",
    "  patch 3 13  custom value 3, 1 byte at record byte 11",
    "  patch E 12  east coordinate, 4 bytes at record bytes 10 to 11; the last 2 fall past the "
    "record",
    "  patch r 1  range, 2 bytes not placed: offset 1 lies before the record",
    "  end",
    "  gap  2 bytes after the end code",
    "    0000: 01 02",
};

// A 10-byte record of range 300 and type 5.
const Bytes kExportRecord = {0x3E, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x2C, 0x01, 0x05};

TEST(DumpTest, LibraryObjectAndExportFilesAsTextAndJson) {
  ASSERT_EQ(LibraryFixture().size(), 29u);
  EXPECT_EQ(DumpOf(LibraryFixture(), false, DumpKind::kLibrary),
            WithChecks(std::vector<std::string>(std::begin(kLibraryText), std::end(kLibraryText))));
  const std::vector<std::string> offsets =
      Lines(DumpOf(LibraryFixture(), true, DumpKind::kLibrary));
  EXPECT_EQ(offsets[1].substr(0, 30), "  element  at 2  length 12  ra");
  // Under --offsets the end code's position is the end of the patch table, and the gap begins one
  // byte later, at 27.
  EXPECT_EQ(offsets[7], "  end  at 26");
  EXPECT_EQ(offsets[8], "  gap  2 bytes after the end code  at 27");

  EXPECT_EQ(
      DumpOf(kExportRecord, false, DumpKind::kExport),
      WithChecks({"export  text of an export file; vek-dump --assemble TEXT OUTPUT writes the "
                  "file again",
                  "  element  length 10  range 300  type 5",
                  "    0000: 3E 0A 00 01 02 03 04 2C 01 05"}));
  // An empty export is valid input. The text has a comment in place of an element, and the first
  // line is still needed to tell the assembler which kind of file to make.
  EXPECT_EQ(
      DumpOf({}, false, DumpKind::kExport),
      "export  text of an export file; vek-dump --assemble TEXT OUTPUT writes the file again\n"
      "# no element: the file is empty, as the export of a deleted element is\n");

  auto json = [](const Bytes& bytes, DumpKind kind) {
    DumpedFile dumped;
    EXPECT_EQ(ReadDumpedBytes(bytes, kind, dumped), "");
    return DumpJson(dumped);
  };
  // Patch offsets are given as stored, counted from the start of the file, and codes are strings
  // even when they are digits. The table's start at 14 is also the value of the file's first word:
  // 2 bytes for the word and 12 for the record.
  EXPECT_EQ(
      json(LibraryFixture(), DumpKind::kLibrary),
      "{\n  \"format\": \"vek-dump\",\n  \"formatVersion\": 1,\n  \"file\": \"library\",\n"
      "  \"fileLength\": 29,\n"
      "  \"element\": {\"length\": 12, \"range\": 128, \"type\": 9, \"altered\": false, "
      "\"bytes\": \"3E0C0001020304800009AABB\"},\n"
      "  \"patchTable\": 14,\n  \"patches\": [\n"
      "    {\"code\": \"N\", \"offset\": 5, \"width\": 4, \"writes\": \"north coordinate\"},\n"
      "    {\"code\": \"3\", \"offset\": 13, \"width\": 1, \"writes\": \"custom value 3\"},\n"
      "    {\"code\": \"E\", \"offset\": 12, \"width\": 4, \"writes\": \"east coordinate\"},\n"
      "    {\"code\": \"r\", \"offset\": 1, \"width\": 2, \"writes\": \"range\"}\n  ],\n"
      "  \"endCode\": 26,\n  \"gap\": \"0102\"\n}\n");
  EXPECT_EQ(json(kExportRecord, DumpKind::kExport),
            "{\n  \"format\": \"vek-dump\",\n  \"formatVersion\": 1,\n  \"file\": \"export\",\n"
            "  \"fileLength\": 10,\n  \"element\": {\"length\": 10, \"range\": 300, \"type\": 5, "
            "\"altered\": false, \"bytes\": \"3E0A00010203042C0105\"}\n}\n");
  // The element is null, so a reader of the JSON can tell an empty export from a record without
  // fields.
  EXPECT_THAT(json({}, DumpKind::kExport), HasSubstr("\"fileLength\": 0,\n  \"element\": null\n}"));
}

TEST(DumpTest, LibraryObjectAndExportTextsAssembleToTheSameBytes) {
  // The library without a record has the first word 2: its patch table follows that word directly,
  // and with no entries the end code FF comes next.
  const std::vector<std::tuple<std::string, DumpKind, Bytes>> files = {
      {"library", DumpKind::kLibrary, LibraryFixture()},
      {"library without patches", DumpKind::kLibrary, LibraryObject(kLibraryRecord, {})},
      {"library without a record", DumpKind::kLibrary, {0x02, 0x00, 0xFF}},
      {"export", DumpKind::kExport, kExportRecord},
      {"empty export", DumpKind::kExport, {}},
  };
  for (const auto& [what, kind, bytes] : files) {
    for (bool offsets : {false, true}) {
      const Assembly assembly = AssembleText(DumpOf(bytes, offsets, kind));
      EXPECT_EQ(assembly.message, "") << what << " line " << assembly.line;
      // The kind is read from the text's first line, and the caller does not pass it to
      // AssembleText.
      EXPECT_EQ(assembly.kind, kind) << what;
      EXPECT_TRUE(assembly.bytes == bytes) << what << (offsets ? " with offsets" : "");
    }
  }
  // Written by hand: the record's bytes make L, and the end code is written after the entries.
  const Assembly byHand = AssembleText(
      "library\nelement\n3e 0c 00 01 02 03 04 80 00 09 aa bb\npatch N 5\n"
      "patch 3 13\npatch E 12\npatch r 1\ngap\n01 02\n");
  // The text above has no "end" line and no explanations after the patches, and still gives the
  // fixture's 29 bytes.
  EXPECT_EQ(byHand.message, "");
  EXPECT_TRUE(byHand.bytes == LibraryFixture());
}

TEST(DumpTest, LibraryObjectAndExportTextsThatFormNoFileAreRefusedNamingTheLine) {
  const std::string library =
      WithChecks(std::vector<std::string>(std::begin(kLibraryText), std::end(kLibraryText)));
  const std::string exported = "export\nelement\n3E 0A 00 01 02 03 04 2C 01 05\n";
  std::string tooLarge = "library\nelement\n3E FF 7F";  // a record of 32,767 bytes: L 32,769
  for (int k = 3; k < 32767; ++k) tooLarge += k % 16 == 0 ? "\n00" : " 00";
  const Refusal cases[] = {
      {"unknown patch code", Edited(library, "patch 3 13", "patch q 13"), 5,
       "a patch needs its code: 1 to 20, or one of N n E e A a r s h p b x y z"},
      {"custom value 21", Edited(library, "patch 3 13", "patch 21 13"), 5,
       "a patch needs its code: 1 to 20, or one of N n E e A a r s h p b x y z"},
      {"patch past the working copy", Edited(library, "patch 3 13", "patch 3 15"), 5,
       "a patch needs its file offset, from 0 to 14 (the record's bytes are 2 to 13)"},
      {"record after the patches", library + "  element\n3E 03 00\n", 11,
       "a second element: the file holds one record"},
      {"length word broken", Edited(library, "3E 0C 00", "3E 0D 00"), 2,
       "the length word says 13, the record has 12 bytes"},
      {"a header in a library text", Edited(library, "  end", "header"), 8,
       "a header belongs in a scenery's text"},
      {"the kind later", "# a comment\n" + exported + "library\n", 5,
       "'library' names the kind of text on its first line"},
      {"two export records", exported + "element\n3E 03 00\n", 4,
       "a second element: the file holds one record"},
      {"a patch in an export text", exported + "patch N 5\n", 4,
       "a patch belongs in a library object's text"},
      {"a chain in an export text", exported + "chain 1\n", 4,
       "a chain belongs in a scenery's text"},
      {"library of 32768 bytes", tooLarge, 2050,
       "the library object file would be 32768 bytes or more"},
  };
  ExpectRefused(cases);
}

}  // namespace
}  // namespace vek
