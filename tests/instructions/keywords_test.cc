// The dispatch table is the one list of keywords: the fuzz grammar and dictionary, the command
// reference, the manual page and the Vim syntax file must name exactly its keywords, so that a new
// instruction cannot be left out of one of them, nor a removed one linger; the command
// reference's index gives each keyword the argument items of its row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/items.h"
#include "fuzz/run_fuzz.h"
#include "instructions/dispatch.h"

namespace vek {
namespace {

using ::testing::IsEmpty;
using Names = std::set<std::string>;

std::vector<std::string> SourceLines(const std::string& path) {
  std::ifstream file(std::string(VEK_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(file.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

Names TableKeywords() {
  Names keywords;
  for (const DispatchRow& row : DispatchTable()) {
    for (std::string_view keyword : row.keywords) {
      if (!keyword.empty()) keywords.emplace(keyword);
    }
  }
  return keywords;
}

// The quoted entries of the dictionary's first block, up to the comment that opens the next.
Names DictionaryKeywords() {
  Names keywords;
  bool started = false;
  for (const std::string& line : SourceLines("fuzz/items.dict")) {
    if (line.starts_with("#")) {
      if (started) break;
      continue;
    }
    started = true;
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
      keywords.insert(line.substr(1, line.size() - 2));
    }
  }
  return keywords;
}

// The rows of the keyword index: the names in backticks of the first column, the second column.
struct IndexRow {
  std::vector<std::string> keywords;
  std::string arguments;
};

std::vector<IndexRow> ReferenceIndex() {
  std::vector<IndexRow> rows;
  bool inIndex = false;
  for (const std::string& line : SourceLines("docs/commands.md")) {
    if (line.starts_with("## ")) inIndex = line == "## Keyword index";
    if (!inIndex || !line.starts_with("| `")) continue;
    const size_t second = line.find('|', 1);
    const std::string cell = line.substr(1, second - 1);
    IndexRow row;
    for (size_t open = cell.find('`'); open != std::string::npos;) {
      const size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      row.keywords.push_back(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
    row.arguments = TrimBlanks(line.substr(second + 1, line.find('|', second + 1) - second - 1));
    rows.push_back(std::move(row));
  }
  EXPECT_FALSE(rows.empty()) << "docs/commands.md has no keyword index";
  return rows;
}

Names ReferenceKeywords() {
  Names keywords;
  for (const IndexRow& row : ReferenceIndex())
    keywords.insert(row.keywords.begin(), row.keywords.end());
  return keywords;
}

// The index's words for the argument items of a row: "integer", "number" or "text" for each, in
// order, or "-" for none.
std::string ArgumentWords(const DispatchRow& row) {
  std::string words;
  for (const ItemRule& rule : row.items) {
    if (rule.kind == ItemKind::kNone) break;
    if (!words.empty()) words += ", ";
    switch (rule.kind) {
      case ItemKind::kInteger:
      case ItemKind::kWideInteger:
        words += "integer";
        break;
      case ItemKind::kReal:
      case ItemKind::kSingle:
      case ItemKind::kFeet:
        words += "number";
        break;
      default:
        words += "text";
    }
  }
  return words.empty() ? "-" : words;
}

// The arguments of a request line, a text in double quotes counting as one.
std::vector<std::string> RequestArguments(std::string_view line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string_view::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    size_t end;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      arguments.emplace_back(line.substr(at + 1, end - at - 1));
      if (end != std::string_view::npos) ++end;
    } else {
      end = line.find(' ', at);
      arguments.emplace_back(line.substr(at, end - at));
    }
    at = end;
  }
  return arguments;
}

// The words set in bold in the INSTRUCTIONS section, leaving out the group headings (the line
// after each .TP). .B sets all its arguments in bold, .BR and .BI every other from the first,
// .RB and .IB every other from the second.
Names ManualKeywords() {
  Names keywords;
  bool inSection = false;
  bool heading = false;
  for (const std::string& line : SourceLines("docs/vek.1")) {
    if (line.starts_with(".SH")) inSection = line == ".SH INSTRUCTIONS";
    if (!inSection) continue;
    if (line == ".TP") {
      heading = true;
      continue;
    }
    const bool skip = heading;
    heading = false;
    const std::string request = line.substr(0, line.find(' '));
    int first = -1;
    int step = 2;
    if (request == ".B") {
      first = 0;
      step = 1;
    } else if (request == ".BR" || request == ".BI") {
      first = 0;
    } else if (request == ".RB" || request == ".IB") {
      first = 1;
    }
    if (skip || first < 0) continue;
    const std::vector<std::string> arguments = RequestArguments(line);
    for (size_t i = static_cast<size_t>(first); i < arguments.size();
         i += static_cast<size_t>(step)) {
      keywords.insert(arguments[i]);
    }
  }
  EXPECT_FALSE(keywords.empty()) << "docs/vek.1 has no INSTRUCTIONS section";
  return keywords;
}

// The alternatives of the syntax file's vekInstruction match: \%(outdir\|indir\|...\).
Names SyntaxKeywords() {
  Names keywords;
  for (const std::string& line : SourceLines("editors/vim/syntax/vek.vim")) {
    if (!line.starts_with("syntax match vekInstruction ")) continue;
    const size_t open = line.find("\\zs\\%(");
    const size_t close = line.find("\\)\\ze", open);
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string_view list = std::string_view(line).substr(open + 6, close - open - 6);
    for (size_t bar; (bar = list.find("\\|")) != std::string_view::npos;
         list.remove_prefix(bar + 2)) {
      keywords.emplace(list.substr(0, bar));
    }
    keywords.emplace(list);
  }
  EXPECT_FALSE(keywords.empty()) << "editors/vim/syntax/vek.vim has no vekInstruction match";
  return keywords;
}

void ExpectTheTableKeywords(const Names& named, std::string_view where) {
  const Names table = TableKeywords();
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  for (const std::string& keyword : table) {
    if (!named.contains(keyword)) missing.push_back(keyword);
  }
  for (const std::string& name : named) {
    if (!table.contains(name)) extra.push_back(name);
  }
  EXPECT_THAT(missing, IsEmpty()) << where << " leaves out these keywords";
  EXPECT_THAT(extra, IsEmpty()) << where << " names these as keywords, which the table has not";
}

TEST(KeywordListTest, TableKeywordsAreLowerCaseAndEachInOneRow) {
  size_t slots = 0;
  for (const DispatchRow& row : DispatchTable()) {
    for (std::string_view keyword : row.keywords) {
      if (keyword.empty()) continue;
      ++slots;
      // The loop looks up the trimmed, lower-cased item: any other form could never match.
      EXPECT_EQ(LowerCase(TrimBlanks(keyword)), keyword);
      EXPECT_EQ(FindDispatchRow(keyword), &row) << keyword;
    }
  }
  EXPECT_EQ(TableKeywords().size(), slots) << "a keyword stands in two rows";
  EXPECT_EQ(FindDispatchRow(""), nullptr);
  EXPECT_EQ(FindDispatchRow("end"), nullptr);
}

TEST(KeywordListTest, FuzzGrammarNamesTheTableKeywords) {
  Names grammar;
  for (std::string_view keyword : fuzz::GrammarKeywords()) grammar.emplace(keyword);
  ExpectTheTableKeywords(grammar, "the fuzz grammar");
}

TEST(KeywordListTest, FuzzDictionaryNamesTheTableKeywords) {
  ExpectTheTableKeywords(DictionaryKeywords(), "fuzz/items.dict");
}

TEST(KeywordListTest, CommandReferenceIndexNamesTheTableKeywords) {
  ExpectTheTableKeywords(ReferenceKeywords(), "the keyword index of docs/commands.md");
}

TEST(KeywordListTest, VimSyntaxNamesTheTableKeywords) {
  ExpectTheTableKeywords(SyntaxKeywords(), "editors/vim/syntax/vek.vim");
}

TEST(KeywordListTest, CommandReferenceIndexGivesEveryKeywordTheArgumentsOfItsRow) {
  for (const IndexRow& index : ReferenceIndex()) {
    for (const std::string& keyword : index.keywords) {
      const DispatchRow* row = FindDispatchRow(keyword);
      if (row == nullptr) continue;  // named by the test of the keywords
      EXPECT_EQ(index.arguments, ArgumentWords(*row)) << keyword;
    }
  }
}

TEST(KeywordListTest, ManualPageNamesTheTableKeywords) {
  ExpectTheTableKeywords(ManualKeywords(), "the INSTRUCTIONS of docs/vek.1");
}

}  // namespace
}  // namespace vek
