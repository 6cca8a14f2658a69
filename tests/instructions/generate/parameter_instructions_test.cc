/*
 * Calls the parameter instructions one at a time on an in-process run and checks what they leave
 * in its ParameterState. A number is typically kept as the encoded bytes that go into a record, so
 * the tests compare bytes as well as values. The order of calls matters: the north correction has
 * to be set before the heading or bearing it should turn, and whether a position was given before
 * the report decides what the report fills in. The command's reference number shows how many items
 * a call consumed.
 */
#include "instructions/generate/parameter_instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "instructions/report/report.h"
#include "instructions/select/selection.h"
#include "scenery/encoding.h"
#include "testkit/builder.h"
#include "testkit/harness.h"

namespace vek {
namespace {

using testing::InProcessRun;

std::vector<uint8_t> Airfield() { return SceneryBuilder().Centre(16400.0, 16500.0).Build(); }

TEST(RelativeTest, MovesAlongBearingsClockwiseWithTheSinglePrecisionPi) {
  InProcessRun r(Airfield());
  ParameterState& p = r.run->parameters;
  r.Call(RelativeInstruction, {"90", "100"});
  // The expected values fit a pi of 3.14 in single precision. 90 degrees then becomes about 1.57
  // radians, some 0.0008 short of a right angle, so 100 units east also drift about 0.08 north. A
  // more exact pi would break these figures.
  EXPECT_DOUBLE_EQ(p.eastValue, 16400.0 + 99.99996829736023);
  EXPECT_DOUBLE_EQ(p.northValue, 16500.0 + 0.07962742586625529);
  EXPECT_EQ(*p.eastBytes, EncodeCoordinate(p.eastValue));
  EXPECT_EQ(*p.northBytes, EncodeCoordinate(p.northValue));

  // The north correction turns bearing 0 into 270.
  r.Call(CenterInstruction, {});
  r.Call(FsNorthInstruction, {"90"});
  r.Call(RelativeInstruction, {"0", "100"});
  // The tolerances allow for the short pi: at 270 degrees the angle is about 4.71 radians, which
  // moves the north by about 0.24.
  EXPECT_NEAR(p.eastValue, 16300.0, 0.001);
  EXPECT_NEAR(p.northValue, 16500.0, 0.25);
}

TEST(AngleTest, HeadingPitchAndBankGiveTheirAngleWords) {
  struct Case {
    Action action;
    const char* fsNorth;
    const char* value;
    WordBytes expected;
  };
  // The angle goes into the high byte as angle * 256 / 360, cut to a whole number: 45 gives 32,
  // and 359 gives 255.3, so 255. Heading 370 wraps to 10 and gives 7; heading 90 with a correction
  // of 10 is 80 and gives 56. Pitch -30 counts as 330 and gives 234. Bank ignores the correction.
  const Case cases[] = {
      {HeadingInstruction, "0", "45", {0, 32}},  {HeadingInstruction, "0", "359", {0, 255}},
      {HeadingInstruction, "0", "370", {0, 7}},  {HeadingInstruction, "0", "-10", {0, 135}},
      {HeadingInstruction, "10", "90", {0, 56}}, {PitchInstruction, "0", "-30", {0, 234}},
      {BankInstruction, "0", "90", {0, 64}},     {BankInstruction, "90", "90", {0, 64}},
  };
  for (const Case& c : cases) {
    InProcessRun r(Airfield());
    r.Call(FsNorthInstruction, {c.fsNorth});
    r.Call(c.action, {c.value});
    const ParameterState& p = r.run->parameters;
    // The action under test also picks the field to look at, so a new instruction in the table
    // needs its own branch here; otherwise it falls through to the bank.
    const WordBytes& field = c.action == HeadingInstruction ? p.headingBytes
                             : c.action == PitchInstruction ? p.pitchBytes
                                                            : p.bankBytes;
    EXPECT_EQ(field, c.expected) << c.value << " with fsnorth " << c.fsNorth;
  }
}

TEST(AngleTest, AnAngleWithoutAByteLeavesTheFieldAsItWas) {
  InProcessRun r(Airfield());
  ParameterState& p = r.run->parameters;
  r.Call(HeadingInstruction, {"90"});
  r.Call(PitchInstruction, {"45"});
  // Set after the valid heading, so the correction affects just the next one. The fields must then
  // still hold 64 from heading 90 and 32 from pitch 45.
  r.Call(FsNorthInstruction, {"2000"});
  r.Call(HeadingInstruction, {"0"});  // (0 - 2000 + 720) MOD 360 is -200
  r.Call(PitchInstruction, {"-400"});
  EXPECT_EQ(p.headingBytes, (WordBytes{0, 64}));
  EXPECT_EQ(p.pitchBytes, (WordBytes{0, 32}));
}

TEST(OffsetTest, OffsetsRoundHalvesToEvenAndZTakesTheFeetFactor) {
  struct Case {
    Action action;
    const char* value;
    WordBytes expected;
  };
  // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Negative words are two's
  // complement, low byte first: -2 is 254, 255, and Z -100 is scaled to -103, which is 153, 255.
  const Case cases[] = {
      {XInstruction, "2.5", {2, 0}},    {XInstruction, "3.5", {4, 0}},
      {YInstruction, "-2", {254, 255}}, {ZInstruction, "100", {103, 0}},
      {ZInstruction, "50", {52, 0}},    {ZInstruction, "-100", {153, 255}},
  };
  for (const Case& c : cases) {
    InProcessRun r(Airfield());
    r.Call(c.action, {c.value});
    const ParameterState& p = r.run->parameters;
    const WordBytes& field = c.action == XInstruction   ? p.xBytes
                             : c.action == YInstruction ? p.yBytes
                                                        : p.zBytes;
    EXPECT_EQ(field, c.expected) << c.value;
  }
}

TEST(CustomTest, OnlyIndexesOneToTenTakeAValueItem) {
  InProcessRun r(Airfield());
  ParameterState& p = r.run->parameters;
  r.Call(CustomInstruction, {"0", "7"});
  EXPECT_EQ(r.run->command.referenceNumber, 1);  // the 7 is left to the loop
  r.Call(CustomInstruction, {"11", "7"});
  EXPECT_EQ(r.run->command.referenceNumber, 1);
  // Index 11 is inside the array but refused by the instruction, so its default stays.
  EXPECT_EQ(p.customValues[11], 0.5F);
  r.Call(CustomInstruction, {"3", "200.4"});
  EXPECT_EQ(r.run->command.referenceNumber, 2);
  EXPECT_EQ(p.customValues[3], 200.4F);
}

TEST(TextParameterTest, MessagesAndIdentifierAreNeverEmptyOnceGiven) {
  InProcessRun r(Airfield());
  ParameterState& p = r.run->parameters;
  r.Call(Message1Instruction, {""});
  r.Call(IdInstruction, {""});
  r.Call(Message2Instruction, {"  Hello, world "});
  r.Call(FreqInstruction, {""});
  // An empty message or identifier is replaced by one blank, while an empty frequency stays empty.
  EXPECT_EQ(p.messages[1], " ");
  EXPECT_EQ(p.identifier, " ");
  EXPECT_EQ(p.messages[2], "  Hello, world ");  // as read
  EXPECT_EQ(p.frequency, "");
  // The last instruction before END takes the END item's text.
  r.Call(Message3Instruction, {});
  EXPECT_EQ(p.messages[3], "END");
  // The reset empties the messages but leaves the identifier alone.
  ResetParameters(p, r.run->centre);
  EXPECT_EQ(p.messages[3], "");
  EXPECT_EQ(p.identifier, " ");
}

TEST(ParameterStateTest, ReportResetsPerObjectFieldsAndGivesTheCentre) {
  // The run starts without a report, so that the values are set first and the test can see what
  // the report does to them.
  InProcessRun r(Airfield(), /*report=*/false);
  vek::Run& run = *r.run;
  r.Call(NorthInstruction, {"5000"});
  r.Call(SizeInstruction, {"300"});
  r.Call(ScaleInstruction, {"4"});
  r.Call(TypeInstruction, {"9"});
  r.Call(DotsInstruction, {"3"});
  r.Call(CustomInstruction, {"2", "9"});
  r.Call(FsNorthInstruction, {"15"});
  ReportInstruction(run);
  const ParameterState& p = run.parameters;
  EXPECT_EQ(p.range, -1);
  EXPECT_EQ(p.scale, -1);
  EXPECT_EQ(p.objectClass, 8);
  EXPECT_EQ(p.dotSpacing, 8);
  EXPECT_EQ(p.customValues[2], 0.5F);
  EXPECT_EQ(p.fsNorth, 15);  // run-wide
  // The north set before the report survives it; only the east comes from the centre.
  EXPECT_EQ(p.northValue, 5000.0);
  // The report fills a coordinate whose bytes are still empty. North has bytes from the
  // instruction and keeps 5000; east has none and takes the centre's 16400.
  EXPECT_EQ(*p.northBytes, EncodeCoordinate(5000.0));
  EXPECT_EQ(p.eastValue, 16400.0);
  EXPECT_EQ(*p.eastBytes, EncodeCoordinate(16400.0));
}

TEST(ParameterStateTest, CenterBeforeTheReportEmptiesThePositionForTheReportToFill) {
  InProcessRun r(Airfield(), /*report=*/false);
  vek::Run& run = *r.run;
  r.Call(NorthInstruction, {"5000"});
  r.Call(CenterInstruction, {});
  // Before the report there is no centre to copy, so the instruction clears the bytes, and that
  // lets the report replace the 5000.
  EXPECT_FALSE(run.parameters.northBytes.has_value());
  ReportInstruction(run);
  EXPECT_EQ(run.parameters.northValue, 16500.0);
}

TEST(ParameterStateTest, AltAndGroundTakeOneItemAndChangeNothing) {
  InProcessRun r(Airfield());
  // This must be a copy: a reference would follow the run's state and the comparisons below would
  // compare it with itself.
  const ParameterState before = r.run->parameters;
  r.Call(AltInstruction, {"3000"});
  EXPECT_EQ(r.run->command.referenceNumber, 1);
  r.Call(GroundInstruction, {"12"});
  EXPECT_EQ(r.run->command.referenceNumber, 1);
  const ParameterState& after = r.run->parameters;
  EXPECT_EQ(after.altitudeBytes, before.altitudeBytes);
  EXPECT_EQ(after.northBytes, before.northBytes);
  EXPECT_EQ(after.zBytes, before.zBytes);
}

TEST(ParameterStateTest, IntegerArgumentsBeyondSixteenBitsOverflow) {
  InProcessRun r(Airfield());
  try {
    // 32767.5 is a tie and rounds to the even 32768, one more than a signed 16-bit integer holds.
    r.Call(SizeInstruction, {"32767.5"});
    FAIL() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.failure, Failure::kOverflow);
  }
}

}  // namespace
}  // namespace vek
