// The hover texts come from the command reference at build time: each keyword of the table has
// the text of the section its row of the keyword index links to.
#include "lsp/manual.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "instructions/dispatch.h"

namespace vek::lsp {
namespace {

TEST(ManualTest, EveryKeywordHasItsSectionsText) {
  for (const DispatchRow& row : DispatchTable()) {
    for (std::string_view keyword : row.keywords) {
      if (keyword.empty()) continue;
      const ManualEntry* entry = ManualEntryOf(keyword);
      ASSERT_NE(entry, nullptr) << keyword;
      EXPECT_FALSE(entry->text.empty()) << keyword;
      EXPECT_EQ(entry->text.find("](#"), std::string_view::npos) << "a link left in " << keyword;
    }
  }
  EXPECT_EQ(ManualEntryOf("colour"), nullptr);
  EXPECT_EQ(ManualEntryOf(""), nullptr);
}

TEST(ManualTest, TextIsTheReferencesOwn) {
  std::ifstream in(std::string(VEK_SOURCE_DIR) + "/docs/commands.md", std::ios::binary);
  const std::string reference((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  // A section without links stands in the reference as it is.
  const ManualEntry* vor = ManualEntryOf("vor");
  ASSERT_NE(vor, nullptr);
  EXPECT_NE(reference.find("### vor and ndb\n\n" + std::string(vor->text) + "\n"),
            std::string::npos);
  EXPECT_EQ(vor->arguments, "-");
  EXPECT_EQ(ManualEntryOf("rel"), ManualEntryOf("relative"));
  // A link keeps its text; brackets that are no link stay.
  const std::string_view report = ManualEntryOf("report")->text;
  EXPECT_NE(report.find("the name checks listed under input."), std::string_view::npos);
  EXPECT_NE(report.find("cannot proceed [hcode: 65 / 1234"), std::string_view::npos);
}

}  // namespace
}  // namespace vek::lsp
