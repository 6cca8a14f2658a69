/*
 * Runs jobs with the com, atc and atis instructions and compares the variable-length records they
 * add to a saved scenery. The source holds one VOR, so a new record is looked for at index 1.
 * Expected records are put together from a common 28-byte head and a block with frequency, runway
 * values and text. A stored record resets messages and range for the next instruction, a refused
 * one leaves them, and the error is read from the report file. RunItems keeps the file system it
 * is given, so loops replace it before each job.
 */
#include "instructions/generate/radio.h"

#include <gtest/gtest.h>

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

// Matching from "Instruction:" to the end of the line keeps an item from matching a longer one
// that ends in the same letters.
bool IsEcho(std::string_view line, std::string_view item) {
  return line.starts_with(" Ref:") && line.ends_with("Instruction:" + std::string(item));
}

// The default position of these runs is the centre: integer words north 116, east 16.
class ComTest : public ::testing::Test {
 protected:
  ComTest()
      : source_(SceneryBuilder()
                    .Centre(16400.0, 16500.0)
                    .Vor("113.90", 16400.0, 16500.0)
                    .Polygon(3)
                    .Build()) {}

  // Runs the items between the report and a save.
  testing::RunResult RunItems(const std::vector<std::string>& items) {
    return testing::RunJob(fs_, source_, testing::ReportFirst(items, /*thenSave=*/true));
  }
  std::vector<Bytes> Navaids() const { return ClassRecords(fs_.FileBytes("B.SCN"), kNavaidClass); }
  std::vector<std::string> ReportLines() const {
    return testing::SplitLines(fs_.FileText("JOBS.RPT"));
  }
  // The report line written just before the echo of the first instruction item.
  std::string LineBeforeEcho(std::string_view item) const {
    const std::vector<std::string> lines = ReportLines();
    // Starts at 1 because the line before is returned. The first echo wins, so an item that occurs
    // twice in a job gives the line above its first use.
    for (size_t i = 1; i < lines.size(); ++i) {
      if (IsEcho(lines[i], item)) return lines[i - 1];
    }
    ADD_FAILURE() << "no echo of " << item;
    return {};
  }

  MemoryFileSystem fs_;
  Bytes source_;
};

// The 28 bytes before the frequency block. The length is that of the whole record, so the caller
// adds its block: 28 + 17 = 45 for a COM record without messages. The two parts opened by 11 carry
// their own lengths, which count their three leading bytes: 14 is 3 + 11 blanks, 5 is 3 + "XX".
Bytes Head(uint8_t length, uint8_t range) {
  Bytes head = {62, length, 0, 116, 0, 16, 0, range, 0, 11, 14, 0};
  head.reserve(64);  // room first: growing it by the fill below makes GCC 12 -O3 warn falsely
  head.insert(head.end(), 11, ' ');
  head.insert(head.end(), {11, 5, 0, 'X', 'X'});
  return head;
}

// The first argument is taken by value, so the calls can be nested on temporaries and leave named
// vectors unchanged.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ComTest, ComRecordForFrequency) {
  const testing::RunResult result = RunItems({"freq", "121.75", "com"});
  ASSERT_EQ(result.status, 0) << result.console;
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 2u);
  // The frequency block starts at byte 28 with 30 and its length 17. Then come 121.75 as 0x75,
  // 0x21 (117, 33), four runway values, four fixed bytes, one blank for each of the three empty
  // messages, and a closing 0.
  const Bytes expected = {62, 45,  0,  116, 0,  16, 0,  128, 0,  11, 14, 0,   32,  32, 32,
                          32, 32,  32, 32,  32, 32, 32, 32,  11, 5,  0,  'X', 'X', 30, 17,
                          0,  117, 33, 0,   0,  0,  0,  30,  55, 82, 60, 32,  32,  32, 0};
  EXPECT_EQ(navaids[1], expected);
  EXPECT_EQ(fs_.FileBytes("B.SCN").size(), source_.size() + 45);
  EXPECT_EQ(ClassRecords(fs_.FileBytes("B.SCN"), kPolygonClass).size(), 1u);
  // Nothing but the echo.
  EXPECT_TRUE(IsEcho(LineBeforeEcho("com"), "freq"));
}

TEST_F(ComTest, AtisRecordWithAndWithoutIdentifier) {
  // Starts with the high byte of the block length, whose low byte is in the cases below. The
  // identifier goes between lead and tokens: 2 + 13 + 1 + 13 = 29 bytes with "A" and 28 without,
  // which makes records of 57 and 56 bytes.
  const Bytes lead = {0, 117, 33, 0, 0, 0, 0, 30, 55, 82, 60, 32, 133};
  const Bytes tokens = {130, 128, 139, 137, 132, 138, 136, 134, 32, 135, 140, 32, 0};
  struct Case {
    std::vector<std::string> items;
    Bytes expected;
  } cases[] = {
      {{"id", "A", "freq", "121.75", "atis"},
       Concat(Concat(Concat(Head(57, 128), Bytes{30, 29}), Concat(lead, Bytes{'A'})), tokens)},
      {{"freq", "121.75", "atis"},
       Concat(Concat(Head(56, 128), Bytes{30, 28}), Concat(lead, tokens))},
  };
  for (const Case& c : cases) {
    fs_ = MemoryFileSystem();
    ASSERT_EQ(RunItems(c.items).status, 0);
    const std::vector<Bytes> navaids = Navaids();
    ASSERT_EQ(navaids.size(), 2u);
    EXPECT_EQ(navaids[1], c.expected) << c.items[0];
  }
}

TEST_F(ComTest, MessagesRunwaysAndRangeThenReset) {
  const testing::RunResult result = RunItems(
      {"freq", "121.75",         "rwyne", "1", "rwyse", "2",  "rwysw", "3", "rwynw", "4",
       "msg1", "\"TOWER 1234\"", "msg2",  "K", "msg3",  "LM", "range", "0", "com",   "atc"});
  ASSERT_EQ(result.status, 0) << result.console;
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 3u);
  // Runway values are stored in the order ne, se, sw, nw. The quotes around the first message are
  // dropped, and a blank follows each message, so the text takes 11 + 2 + 3 bytes and the block
  // 30.
  const Bytes firstBlock = {30,  30,  0,   117, 33,  1,   2,   3,   4,   30,
                            55,  82,  60,  'T', 'O', 'W', 'E', 'R', ' ', '1',
                            '2', '3', '4', ' ', 'K', ' ', 'L', 'M', ' ', 0};
  // A range of 0 that was given is kept; 128 stands in just for a range that was not set, as in
  // the second record.
  EXPECT_EQ(navaids[1], Concat(Head(58, 0), firstBlock));
  // The reset empties the messages and the range; frequency and runway values stay.
  const Bytes secondBlock = {30, 17, 0, 117, 33, 1, 2, 3, 4, 30, 55, 82, 60, 32, 32, 32, 0};
  EXPECT_EQ(navaids[2], Concat(Head(45, 128), secondBlock));
}

TEST_F(ComTest, FrequencyTextReadByPosition) {
  // The digits are taken from fixed places: characters two and three give the high byte, five and
  // six the low byte. So "121.7" reads 7 as 0x07 and not 0x70, and "2x" in "12x.50" gives 0x02.
  struct Case {
    const char* frequency;
    uint8_t low;
    uint8_t high;
  } cases[] = {
      {"121.7", 0x07, 0x21},   // one decimal is not a tenth
      {"118", 0x00, 0x18},     // missing characters give 0
      {"12x.50", 0x50, 0x02},  // a piece reads as far as it is a number
  };
  for (const Case& c : cases) {
    fs_ = MemoryFileSystem();
    ASSERT_EQ(RunItems({"freq", c.frequency, "com"}).status, 0);
    const std::vector<Bytes> navaids = Navaids();
    ASSERT_EQ(navaids.size(), 2u);
    // The block starts at 28 and has three leading bytes, which puts the frequency at 31 and 32.
    EXPECT_EQ(navaids[1][31], c.low) << c.frequency;
    EXPECT_EQ(navaids[1][32], c.high) << c.frequency;
  }
}

TEST_F(ComTest, ValuesThatFitNoByteRefuseTheRecord) {
  struct Case {
    std::vector<std::string> items;
    const char* error;
  } cases[] = {
      {{"freq", "121.75", "rwyne", "256"}, "Error: value over 255 or under 0 [ 256 ]"},
      {{"freq", "121.75", "rwysw", "-1"}, "Error: value over 255 or under 0 [-1 ]"},
      {{"freq", "1-5.00"}, "Error: value over 99 or under 0 [-5 ]"},
      {{"freq", "121.-7"}, "Error: value over 99 or under 0 [-7 ]"},
  };
  for (const Case& c : cases) {
    fs_ = MemoryFileSystem();
    std::vector<std::string> items = c.items;
    items.push_back("atis");
    ASSERT_EQ(RunItems(items).status, 0);
    // The refusal is written above the echo of atis and not of the item that set the value, since
    // the values are checked when the record is built.
    EXPECT_EQ(LineBeforeEcho("atis"), c.error);
    EXPECT_EQ(Navaids().size(), 1u) << c.error;
    EXPECT_EQ(fs_.FileBytes("B.SCN"), source_) << c.error;
  }
}

// 255 is the largest runway value a byte holds; 256 is refused above.
TEST_F(ComTest, RunwayValuesUpTo255AreTaken) {
  ASSERT_EQ(RunItems({"freq", "121.75", "rwyne", "255", "rwyse", "255", "rwysw", "255", "rwynw",
                      "255", "com"})
                .status,
            0);
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 2u);
  const Bytes block = {30, 17, 0, 117, 33, 255, 255, 255, 255, 30, 55, 82, 60, 32, 32, 32, 0};
  EXPECT_EQ(navaids[1], Concat(Head(45, 128), block));
}

TEST_F(ComTest, RefusedRecordKeepsTheParameters) {
  ASSERT_EQ(RunItems({"freq", "121.75", "msg1", "HI", "range", "7", "rwyne", "300", "com", "rwyne",
                      "5", "com"})
                .status,
            0);
  const std::vector<Bytes> navaids = Navaids();
  ASSERT_EQ(navaids.size(), 2u);
  // The first com is refused for 300 and resets nothing, so after rwyne 5 the second still has
  // "HI", range 7 and the frequency. Two letters more than an empty record make the block 19 and
  // the record 47 bytes.
  const Bytes block = {30, 19, 0, 117, 33, 5, 0, 0, 0, 30, 55, 82, 60, 'H', 'I', 32, 32, 32, 0};
  EXPECT_EQ(navaids[1], Concat(Head(47, 7), block));
}

TEST_F(ComTest, OverlongMessagesStopBeforeAnythingIsStored) {
  // Each text alone fits a signed 16-bit length, but together they have 40000 characters, over the
  // limit of 32767. Unlike a value that fits no byte, this ends the job with status 1.
  const std::string longText(20000, 'A');
  const testing::RunResult result = RunItems({"msg1", longText, "msg2", longText, "com"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.console.find("Overflow at Ref:"), std::string::npos);
}

TEST(ComReportFirstTest, EachKeywordStopsBeforeTheReport) {
  for (const char* keyword : {"com", "atc", "atis"}) {
    MemoryFileSystem fs;
    const testing::RunResult result = testing::RunCommandFile(fs, testing::CommandFile({keyword}));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.console.find(
                  "\aREPORT command must preceed any requests for changes or additions\r\n"),
              std::string::npos)
        << keyword;
    // The keyword is the first item of the command file, so the stop names Ref 1.
    EXPECT_NE(result.console.find("STOP at Ref: 1 (" + std::string(keyword) + ")"),
              std::string::npos)
        << result.console;
  }
}

}  // namespace
}  // namespace vek
