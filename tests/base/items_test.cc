/*
 * Pins down how a stream of bytes is cut into items, including which bytes separate, which are
 * dropped and where each item lies, and how command lines, typed answers, blanks and letter case
 * are treated. Most tests run a table through one loop and print the case on failure. A reader is
 * asked for items until it gives nullopt; line() and span() describe the item just returned, so
 * they are read before the next call. Text reaches the reader whole or through Trickle, a source
 * that hands out limited pieces, and both ways must agree.
 */
#include "base/items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"

namespace vek {
namespace {

using Items = std::vector<std::string>;

// Every item up to the end of the file, empty ones included; a reader that never reaches the
// end fails the test instead of hanging it.
Items ReadAll(std::string_view data) {
  ItemReader reader(data);
  Items items;
  for (int guard = 0; guard < 100; ++guard) {
    std::optional<std::string> item = reader.ReadItem();
    // An empty item is a string of length zero, not nullopt, so "a,,b" goes on past its middle
    // item and only the end stops the loop.
    if (!item) return items;
    items.push_back(*item);
  }
  ADD_FAILURE() << "the reader never reached the end of the file";
  return items;
}

TEST(ReadItemTest, ItemRules) {
  using std::string_literals::operator""s;
  struct Case {
    const char* what;
    // Owns its length, so the NUL case, written with the s suffix, keeps the bytes after the NUL;
    // a plain literal would be cut there.
    std::string data;
    Items items;
  };
  // A separator belongs to the item before it: "a,\r\nb" gives "a", then an empty item ended by
  // the CR, then "b", while a final "\r\n" adds no item. A LF is dropped wherever it stands
  // outside quotes, and a CR straight after a dropped LF goes with it, so "a\n\r\nb" is the single
  // item "ab".
  const Case cases[] = {
      {"comma and line end separate", "report,save\r\nEND", {"report", "save", "END"}},
      {"same words on two lines", "report\r\nsave\r\n", {"report", "save"}},
      {"blanks around both items", "   msg1   ,   Hello world   \r\n", {"msg1", "Hello world"}},
      {"comma inside quotes", "\"Hello, world\"\r\n", {"Hello, world"}},
      {"quoted blanks kept", "  \"  a b  \"  \r\nx", {"  a b  ", "x"}},
      {"line ends and tabs inside quotes", "\"x\r\ny\tz\nw\"\r\n", {"x\r\ny\tz\nw"}},
      {"blanks after the closing quote", "\"a\"    ,b", {"a", "b"}},
      {"text after the closing quote begins the next item", "\"a\"x,b", {"a", "x", "b"}},
      {"a comma straight after the quote", "\"a\",,b", {"a", "", "b"}},
      {"the empty quoted text", "\"\"\r\nb", {"", "b"}},
      {"a quote left open runs to the end", "\"open, still", {"open, still"}},
      {"a quote inside an unquoted item", "say\"hi\"\r\n", {"say\"hi\""}},
      {"a LF alone is dropped", "a\nb\r\nc", {"ab", "c"}},
      {"a CR after a dropped LF is dropped too", "a\n\rb\r\nc", {"ab", "c"}},
      {"a LF after the dropped CR is dropped as well", "a\n\r\nb\r\n", {"ab"}},
      {"NUL dropped", "a\0b\r\n"s, {"ab"}},
      {"a CR alone ends an unquoted item", "a\rb", {"a", "b"}},
      {"leading tabs removed, trailing tabs kept", "\t\tab\t\r\n", {"ab\t"}},
      {"blanks before a trailing tab stay", "ab \t\r\n", {"ab \t"}},
      {"trailing blanks removed", "ab   \r\n", {"ab"}},
      {"a blank after leading tabs stays", "\t a\r\n", {" a"}},
      {"two commas in a row", "a,,b", {"a", "", "b"}},
      {"a comma at the end of a line", "a,\r\nb", {"a", "", "b"}},
      {"empty lines and a line of blanks", "\r\n   \r\nx", {"", "", "x"}},
      {"Ctrl-Z ends the file", "a\r\n\032b,c\r\n", {"a"}},
      {"Ctrl-Z inside quotes ends the file too", "\"a\032b\"", {"a"}},
      {"END without a line end", "x\r\nEND", {"x", "END"}},
      {"LF-only lines run together", "report\nsave\nEND\n", {"reportsaveEND"}},
      {"an empty file", "", {}},
      {"blanks only", "     ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.data), c.items) << c.what;
}

TEST(ReadItemTest, LineOfEachItemIsWhereItBegins) {
  // Empty lines, several items a line, a quoted item over two lines, and an item that goes on
  // over a LF alone.
  ItemReader reader("input,A.SCN\r\n\r\n  report\r\n\"two\r\nlines\",x\nsave\r\n");
  std::vector<std::pair<std::string, int>> seen;
  while (std::optional<std::string> item = reader.ReadItem()) {
    // Empty lines come back as empty items; they are skipped here, but still move the line count
    // that later items show.
    if (!item->empty()) seen.emplace_back(*item, reader.line());
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"input", 1}, {"A.SCN", 1}, {"report", 3}, {"two\r\nlines", 4}, {"xsave", 5}};
  EXPECT_EQ(seen, expected);
}

TEST(ReadItemTest, EachItemsBytesAreWhereItStands) {
  // Blanks before and after, tabs before, quotes, a NUL and a LF alone inside, a Ctrl-Z end.
  using namespace std::string_literals;
  const std::string text = "  input , A.SCN\r\n\t\tre\0port\t ,\"a, b\"  ,x\ny\r\n\"open\x1azz"s;
  ItemReader reader(text);
  std::vector<std::string> stretches;
  while (std::optional<std::string> item = reader.ReadItem()) {
    const ItemSpan span = reader.span();
    ASSERT_LE(span.begin, span.end);
    // The span is half-open and counts bytes from the start of the text. It takes in the quotes
    // and the dropped bytes that the item itself lacks.
    stretches.push_back(text.substr(span.begin, span.end - span.begin));
  }
  // The explicit length 8 keeps the NUL and the tab after it. The last stretch has an opening
  // quote only, as the Ctrl-Z ends the file before a closing one.
  const std::vector<std::string> expected = {"input",    "A.SCN", std::string("re\0port\t", 8),
                                             "\"a, b\"", "x\ny",  "\"open"};
  EXPECT_EQ(stretches, expected);
}

// A file handed out a few bytes at a time, so that items and line ends straddle the blocks.
ItemReader::Source Trickle(std::string_view data, size_t step, size_t* handedOut = nullptr) {
  // The captured view shrinks with each call, hence mutable; once it is empty the source returns
  // 0, which marks the end. Only the view is captured, so the text must outlive the reader.
  return [data, step, handedOut](std::span<char> out) mutable {
    const size_t n = std::min({step, out.size(), data.size()});
    std::memcpy(out.data(), data.data(), n);
    data.remove_prefix(n);
    if (handedOut != nullptr) *handedOut += n;
    return n;
  };
}

TEST(ReadItemTest, BlockByBlockReadsWhatTheWholeFileHolds) {
  const std::string texts[] = {
      "input,A.SCN\r\n\r\n  report\r\n\"two\r\nlines\",x\nsave\r\n",
      "  \"  a b  \"  \r\nx\r\n\n\r,,\"open",
      "a\r\n\032b\nc\r\n",
      "report\nsave\nEND\n",
      "x\r\nEND",
  };
  for (const std::string& text : texts) {
    // In steps of 1 the CR and LF of a line end always come from separate calls, as do a quote and
    // whatever follows it.
    for (size_t step : {1, 2, 3, 7}) {
      ItemReader whole(text);
      ItemReader blocks(Trickle(text, step));
      for (;;) {
        std::optional<std::string> expected = whole.ReadItem();
        std::optional<std::string> item = blocks.ReadItem();
        ASSERT_EQ(item, expected) << text << " in steps of " << step;
        // Both readers are known to agree here, so one check ends the loop for both.
        if (!item) break;
        EXPECT_EQ(blocks.line(), whole.line()) << *item << " in steps of " << step;
        EXPECT_EQ(blocks.span(), whole.span()) << *item << " in steps of " << step;
      }
      EXPECT_EQ(blocks.SawBareLineFeed(), whole.SawBareLineFeed()) << text;
      EXPECT_EQ(blocks.LinesRead(), whole.LinesRead()) << text;
    }
  }
}

TEST(ReadItemTest, LinesReadCountALastLineWithoutItsLineFeed) {
  EXPECT_EQ(ItemReader("").LinesRead(), 0);
  EXPECT_EQ(ItemReader("a\r\nb\r\n").LinesRead(), 2);
  EXPECT_EQ(ItemReader("a\r\nb").LinesRead(), 2);
  // Two line feeds stand before the Ctrl-Z; the one after it and the last "d" do not count.
  EXPECT_EQ(ItemReader("a\nb\n\032c\nd").LinesRead(), 2);
}

TEST(ReadItemTest, ReadsNoFurtherThanTheItemsAskedFor) {
  std::string text = "report,END\r\n" + std::string(1 << 20, 'x');
  size_t handedOut = 0;
  // With a step as long as the text, only the room the reader offers limits a call, so the total
  // shows how much it asked for.
  ItemReader reader(Trickle(text, text.size(), &handedOut));
  EXPECT_EQ(reader.ReadItem(), "report");
  EXPECT_EQ(reader.ReadItem(), "END");
  // One block of 64 KiB.
  EXPECT_EQ(handedOut, size_t{64 * 1024});
}

// An item may span 64 KiB, quotes and the bytes it drops included; one byte more is the "Out of
// memory" stop, however the file is read.
TEST(ReadItemTest, ItemsLongerThan64KiBStop) {
  struct Case {
    const char* what;
    std::string text;
    bool fits;
  };
  const size_t kLimit = 64 * 1024;
  // first, then count times fill, then last.
  auto text = [](std::string_view first, size_t count, char fill, std::string_view last) {
    std::string t(first);
    t.append(count, fill);
    t.append(last);
    return t;
  };
  // Quotes count: 1 + 65534 + 1 is exactly 65536 and fits, while one more letter makes 65537. The
  // NUL case also spans 65537 bytes, though only "a" would be left of it.
  const Case cases[] = {
      {"unquoted at the limit", text("", kLimit, 'a', "\r\n"), true},
      {"unquoted past the limit", text("", kLimit + 1, 'a', "\r\n"), false},
      {"quoted at the limit", text("\"", kLimit - 2, 'a', "\","), true},
      {"quoted past the limit", text("\"", kLimit - 1, 'a', "\","), false},
      {"dropped NUL bytes count", text("a", kLimit, '\0', ""), false},
      {"leading blanks do not count", text("", kLimit, ' ', "a"), true},
  };
  for (const Case& c : cases) {
    for (bool whole : {true, false}) {
      auto read = [&] {
        if (whole) return ItemReader(c.text).ReadItem();
        return ItemReader(Trickle(c.text, 4096)).ReadItem();
      };
      if (c.fits) {
        EXPECT_TRUE(read().has_value()) << c.what;
        continue;
      }
      try {
        read();
        // Reached only if read() returns; it records the failure without throwing, so the handler
        // below sees nothing but the stop.
        ADD_FAILURE() << c.what << ": no stop";
      } catch (const FatalStop& stop) {
        EXPECT_EQ(stop.failure, Failure::kOutOfMemory) << c.what;
      }
    }
  }
}

TEST(SplitCommandLineTest, WordsAreRunsWithoutBlanksOrTabs) {
  struct Case {
    const char* text;
    size_t maxWords;
    Items words;
  };
  // Words past maxWords are left out without any error, and a limit of 0 gives none even when the
  // text has words.
  const Case cases[] = {
      {"JOBS.TXT SECOND", 1, {"JOBS.TXT"}},
      {"JOBS\tSECOND", 1, {"JOBS"}},
      {"  a\t b  c ", 5, {"a", "b", "c"}},
      {"a  b c", 2, {"a", "b"}},
      {"C:\\WORK\\JOBS", 1, {"C:\\WORK\\JOBS"}},
      {"a b", 0, {}},
      {"", 1, {}},
      {" \t  ", 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.text, c.maxWords), c.words) << c.text << " / " << c.maxWords;
  }
}

TEST(ParseAnswerTest, OneItemOrRedo) {
  struct Case {
    const char* line;
    // nullopt means the line held more than one item and must be asked again; an empty line is an
    // answer, the empty string.
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"y   ", "y"},
      {"   Y", "Y"},
      {"", ""},
      {"    ", ""},
      {"\"y, n\"", "y, n"},
      {"  \" y \"   ", " y "},
      {"y,n", std::nullopt},
      {"y , n", std::nullopt},
      {"\"y\"n", std::nullopt},
      {"\"y\" , n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAnswer(c.line), c.answer) << '[' << c.line << ']';
}

TEST(HasBareLineFeedTest, OnlyALineFeedWithoutCarriageReturn) {
  EXPECT_FALSE(HasBareLineFeed("a\r\nb\r\n"));
  EXPECT_FALSE(HasBareLineFeed(""));
  EXPECT_TRUE(HasBareLineFeed("\nb"));
  EXPECT_TRUE(HasBareLineFeed("a\r\nb\nc"));
  // The first LF has a CR right before it; the last follows another LF and so is bare.
  EXPECT_TRUE(HasBareLineFeed("a\r\r\n\n"));
}

TEST(TrimAndLowerTest, OnlyBlanksAndOnlyAToZ) {
  EXPECT_EQ(TrimBlanks("  Re Port  "), "Re Port");
  EXPECT_EQ(TrimBlanks("\treport\t"), "\treport\t");
  EXPECT_EQ(TrimBlanks("   "), "");
  // '@' and '[' sit just outside A to Z in ASCII, so a range one too wide would change them; the
  // byte 0xC4 must stay too.
  EXPECT_EQ(LowerCase("REPORT Z@[\xC4"), "report z@[\xC4");
}

}  // namespace
}  // namespace vek
