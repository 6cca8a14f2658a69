/*
 * Compares the exact bytes that TextChannel and BufferedFileSink write with what is expected. A
 * channel built with true is the console, which breaks lines at 80 columns; one built with false
 * is the report, which does not. ChannelTest moves a channel to a starting column and clears the
 * sink, so a test sees just the bytes of the calls it makes after that. The file sink tests write
 * to an in-memory file system, where a limit or failure is set up before the file is created.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "testkit/memory_platform.h"

namespace vek {
namespace {

class StringSink : public ByteSink {
 public:
  void Put(std::string_view bytes) override { bytes_ += bytes; }
  std::string bytes_;
};

class ChannelTest : public ::testing::Test {
 protected:
  // A channel already at column, reached by writing blanks.
  TextChannel& At(TextChannel& channel, int column) {
    // Attached before the blanks are written, since a report channel without a sink stops at its
    // first write.
    channel.Attach(&sink_);
    channel.Text(std::string(static_cast<size_t>(column), ' '));
    // Drops the blanks but leaves the channel's column as it is.
    sink_.bytes_.clear();
    return channel;
  }
  std::string Written() const { return sink_.bytes_; }

  // Declared before the channels, so it is destroyed after the two that may point to it.
  StringSink sink_;
  TextChannel console_{true};
  TextChannel report_{false};
};

TEST_F(ChannelTest, ConsoleItemThatDoesNotFitStartsANewLine) {
  struct Case {
    int column;
    size_t length;
    std::string written;
    int columnAfter;
  };
  // Column plus length is held against 80: 60 + 20 fits, 60 + 21 = 81 breaks first and ends at
  // column 21. At column 0 no break comes first, so 85 bytes split into 80 and 5.
  const Case cases[] = {
      {60, 20, std::string(20, 'a'), 80},  // fills the line exactly
      {60, 21, "\r\n" + std::string(21, 'a'), 21},
      {0, 80, std::string(80, 'a'), 80},
      {0, 85, std::string(80, 'a') + "\r\n" + std::string(5, 'a'), 5},
      {10, 85, "\r\n" + std::string(80, 'a') + "\r\n" + std::string(5, 'a'), 5},
      {0, 160, std::string(80, 'a') + "\r\n" + std::string(80, 'a'), 80},
      {79, 1, "a", 80},
  };
  for (const Case& c : cases) {
    TextChannel console(true);
    At(console, c.column).Text(std::string(c.length, 'a'));
    EXPECT_EQ(Written(), c.written) << c.column << " + " << c.length;
    EXPECT_EQ(console.column(), c.columnAfter) << c.column << " + " << c.length;
  }
}

TEST_F(ChannelTest, ConsoleItemAfterAFullLineGoesOnTheNext) {
  // The 80th byte leaves the column at 80 with no line end yet; the break is written along with
  // "b".
  At(console_, 0).Text(std::string(80, 'a')).Text("b").End();
  EXPECT_EQ(Written(), std::string(80, 'a') + "\r\nb\r\n");
  EXPECT_EQ(console_.column(), 0);
}

TEST_F(ChannelTest, PrintZones) {
  struct Case {
    int column;
    std::string console;  // what a zone move writes on the console
    std::string report;   // and in the report file
  };
  // Zones are 14 columns wide: from 8 the next begins at 14, 6 blanks on. The console breaks the
  // line when the next zone would not fit whole, as from 69, where 70 + 14 = 84.
  const Case cases[] = {
      {0, std::string(14, ' '), std::string(14, ' ')},
      {8, std::string(6, ' '), std::string(6, ' ')},
      {14, std::string(14, ' '), std::string(14, ' ')},
      {42, std::string(14, ' '), std::string(14, ' ')},
      {55, " ", " "},
      {56, "\r\n", std::string(14, ' ')},  // 70 leaves only 10 columns on the console
      {69, "\r\n", " "},
      {80, "\r\n", std::string(4, ' ')},
  };
  for (const Case& c : cases) {
    TextChannel console(true);
    At(console, c.column).Zone();
    EXPECT_EQ(Written(), c.console) << "console from " << c.column;
    TextChannel report(false);
    At(report, c.column).Zone();
    EXPECT_EQ(Written(), c.report) << "report from " << c.column;
    EXPECT_EQ(report.column(), (c.column / 14 + 1) * 14);
  }
}

TEST_F(ChannelTest, ReportNeverBreaksLines) {
  At(report_, 70).Text(std::string(100, 'r')).Int(-12).End();
  EXPECT_EQ(Written(), std::string(100, 'r') + "-12 \r\n");
}

TEST_F(ChannelTest, NumberIsOneItem) {
  // With its blanks the form is 7 bytes, and 77 + 7 = 84, so all of it moves to the next line.
  At(console_, 77).Int(12345);
  EXPECT_EQ(Written(), "\r\n 12345 ");
}

TEST_F(ChannelTest, RawBytesMoveNoColumn) {
  At(console_, 5).Raw("\a");
  EXPECT_EQ(Written(), "\a");
  EXPECT_EQ(console_.column(), 5);
}

TEST_F(ChannelTest, ReportChannelBeforeTheReportIsAFatalStop) {
  // The unary plus turns each lambda into a function pointer, giving the list one element type.
  for (auto write : {+[](TextChannel& c) { c.Text("x"); }, +[](TextChannel& c) { c.End(); },
                     +[](TextChannel& c) { c.Zone(); }}) {
    TextChannel report(false);
    try {
      write(report);
      ADD_FAILURE() << "wrote to a report file that is not open";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.failure, Failure::kBadFileNameOrNumber);
    }
  }
}

class BufferedFileSinkTest : public ::testing::Test {
 protected:
  std::unique_ptr<File> Create(std::string_view name) {
    std::unique_ptr<File> file;
    EXPECT_EQ(fs_.Open(name, OpenMode::kReplace, &file), FileError::kNone);
    return file;
  }

  template <typename Call>
  static Failure StopOf(Call call) {
    try {
      call();
    } catch (const FatalStop& stop) {
      return stop.failure;
    }
    ADD_FAILURE() << "no fatal stop";
    return Failure::kStop;
  }

  MemoryFileSystem fs_;
};

TEST_F(BufferedFileSinkTest, WritesFrontToBackAcrossTheBuffer) {
  std::string expected;
  {
    BufferedFileSink sink(Create("big.txt"));
    for (int i = 0; i < 3000; ++i) {
      // Pieces run from 1 to 100 bytes and begin with their number, so a lost or swapped one
      // changes the text.
      std::string piece = std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x');
      sink.Put(piece);
      expected += piece;
    }
    std::string large(150000, 'L');
    sink.Put(large);
    expected += large;
    EXPECT_EQ(sink.written(), expected.size());
    sink.Close();
  }
  EXPECT_EQ(fs_.FileText("big.txt"), expected);
}

TEST_F(BufferedFileSinkTest, FailuresAreFatalStops) {
  {
    fs_.LimitSize("full.txt", 10);
    BufferedFileSink sink(Create("full.txt"));
    sink.Put(std::string(100, 'x'));
    // Put() took the 100 bytes without a stop; the limit of 10 shows at Close().
    EXPECT_EQ(StopOf([&] { sink.Close(); }), Failure::kDiskFull);
  }
  {
    fs_.InjectFailure("close.txt", MemoryFileSystem::Operation::kClose, FileError::kAccessError);
    BufferedFileSink sink(Create("close.txt"));
    sink.Put("abc");
    EXPECT_EQ(StopOf([&] { sink.Close(); }), Failure::kAccessError);
    EXPECT_EQ(fs_.FileText("close.txt"), "abc");
  }
}

TEST_F(BufferedFileSinkTest, AbandonKeepsWhatWasWritten) {
  BufferedFileSink sink(Create("part.txt"));
  sink.Put("so far");
  sink.Abandon();
  EXPECT_EQ(fs_.FileText("part.txt"), "so far");
}

}  // namespace
}  // namespace vek
