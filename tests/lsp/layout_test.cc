#include "lsp/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::lsp {
namespace {

// Each item with its role as a letter: I instruction, A argument, C comment, E END, - ignored.
std::string Roles(std::string_view text) {
  std::string roles;
  for (const LaidItem& item : LayOut(text).items) {
    roles += item.text + ":" + "IACE-"[static_cast<int>(item.role)] + " ";
  }
  return roles;
}

TEST(LayoutTest, ItemsAreWhatTheLoopTakesThemFor) {
  const std::pair<std::string, std::string> cases[] = {
      {"input,A.SCN,report\r\ncolour,12\r\nEND\r\nsave\r\n",
       "input:I A.SCN:A report:I colour:C 12:C END:E save:- "},
      // An argument is never a keyword; custom takes its value only for an index of 1 to 10.
      {"find,color,7,color,1,2,3\r\ncustom,12,5\r\ncustom,3,5\r\n",
       "find:I color:A 7:A color:I 1:A 2:A 3:A custom:I 12:A 5:C custom:I 3:A 5:A "},
      // Without END yet, as it will be written; an instruction at the end takes nothing more.
      {" Report , \"a, b\" ,freq", "Report:I a, b:C freq:I "},
      {"end,x\r\nmsg1", "end:E x:- msg1:- "},
  };
  for (const auto& [text, roles] : cases) EXPECT_EQ(Roles(text), roles) << text;
}

TEST(LayoutTest, PlacesAndSlots) {
  const std::string text = "freq,\"118.10\",  vor ,";
  const Layout layout = LayOut(text);
  ASSERT_EQ(layout.items.size(), 3u);
  EXPECT_TRUE(layout.items[1].quoted);
  EXPECT_EQ(text.substr(layout.items[2].begin, layout.items[2].end - layout.items[2].begin), "vor");
  EXPECT_EQ(layout.ItemAt(text.find("vor") + 3), &layout.items[2]);
  EXPECT_EQ(layout.ItemAt(text.size()), nullptr);
  // After "freq" its frequency; after that, and after "vor", an instruction.
  EXPECT_EQ(layout.SlotAt(5).row, FindDispatchRow("freq"));
  EXPECT_EQ(layout.SlotAt(5).argument, 0);
  EXPECT_EQ(layout.SlotAt(layout.items[2].begin).row, nullptr);
  EXPECT_EQ(layout.SlotAt(text.size()).row, nullptr);
  EXPECT_TRUE(LayOut("END,").SlotAt(4).ignored);
}

}  // namespace
}  // namespace vek::lsp
