/*
 * Calls the colour and find instructions one at a time on a small scenery and checks the
 * parameters and colour table they leave in the run. The calls in a test share that run, so later
 * checks build on values set earlier.
 */
#include "instructions/select/selection.h"

#include <gtest/gtest.h>

#include "testkit/builder.h"
#include "testkit/harness.h"

namespace vek {
namespace {

using testing::InProcessRun;

std::vector<uint8_t> Airfield() { return SceneryBuilder().Centre(16400.0, 16500.0).Build(); }

TEST(ColourParameterTest, MapSetsOneRowAndTheDayColourMapCheckSetsAll) {
  InProcessRun r(Airfield());
  vek::Run& run = *r.run;
  r.Call(MapInstruction, {"3", "7", "9"});
  EXPECT_EQ(run.colours[3].duskValue, 7);
  EXPECT_EQ(run.colours[3].nightValue, 9);
  EXPECT_EQ(run.parameters.dayColour, 3);
  r.Call(ColorInstruction, {"1", "2", "3"});
  EXPECT_EQ(run.parameters.dayColour, 1);
  EXPECT_EQ(run.parameters.duskColour, 2);
  EXPECT_EQ(run.parameters.nightColour, 3);

  // A row the table does not have changes nothing, but its items are taken.
  r.Call(MapInstruction, {"16", "1", "2"});
  // All three items were taken although row 16 does not exist; items left over would be read as
  // instructions.
  EXPECT_EQ(run.command.referenceNumber, 3);
  EXPECT_EQ(run.parameters.dayColour, 1);
  EXPECT_EQ(run.colours[15].duskValue, 14);

  r.Call(MapCheckInstruction, {"5", "6"});
  for (const ColourRow& row : run.colours) {
    EXPECT_EQ(row.duskValue, 5);
    EXPECT_EQ(row.nightValue, 6);
  }
}

TEST(FindTest, CriterionWordIsLowerCasedAndTrimmed) {
  InProcessRun r(Airfield());
  r.Call(FindInstruction, {"  CoLoR  ", "7.5"});
  EXPECT_EQ(r.run->parameters.criterionWord, "color");
  // 7.5 is rounded to 8, not cut to 7.
  EXPECT_EQ(r.run->parameters.criterionNumber, 8);
}

}  // namespace
}  // namespace vek
