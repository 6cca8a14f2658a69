// Output channels: the 80-column console and the report file, each with its current column.
// The number forms they write: text.h; the console and files behind them: platform.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "base/text.h"

namespace vek {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::string_view bytes) = 0;
  // Copies into the room of a buffering sink directly: the report comes a few bytes at a time.
  void Append(std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(end_ - next_)) return Put(bytes);
    if (bytes.empty()) return;
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
  }
  // Room for n bytes written in place, then handed over with Took; nullptr from a sink that
  // has no buffer of that size.
  char* Room(size_t n) { return static_cast<size_t>(end_ - next_) >= n ? next_ : MakeRoom(n); }
  void Took(char* end) { next_ = end; }

 protected:
  // The room after the sink has passed on what it holds; nullptr where it cannot make it.
  virtual char* MakeRoom(size_t /*n*/) { return nullptr; }
  // The free room of the buffer of a sink that has one; none for the others.
  char* next_ = nullptr;
  char* end_ = nullptr;
};

class ConsoleSink : public ByteSink {
 public:
  explicit ConsoleSink(Console& console) : console_(console) {}
  void Put(std::string_view bytes) override { console_.Write(bytes); }

 private:
  Console& console_;
};

// A file written front to back through one buffer; a failed write is a fatal stop.
class BufferedFileSink : public ByteSink {
 public:
  // The name is the file's, for the line on standard error when a write fails. The buffer is
  // made when the first bytes are copied, the pages it takes touched as they fill.
  static constexpr size_t kBufferSize = 64 * 1024;
  explicit BufferedFileSink(std::unique_ptr<File> file, std::string name = {},
                            size_t bufferSize = kBufferSize);
  ~BufferedFileSink() override;
  void Put(std::string_view bytes) override;
  void Put(const uint8_t* data, size_t size);
  // Bytes that stay where they lie until the file is closed: runs of them that join up (the
  // created file's unchanged source, say) are written from there in one piece, the others
  // copied like any.
  void PutInPlace(std::span<const uint8_t> bytes);
  // Flushes and closes; a failure is a fatal stop.
  void Close();
  // Closes without reporting failures, for use while a fatal stop unwinds.
  void Abandon();
  // Gives the file up unfinished: a kWhole file leaves its name as it was.
  void Discard();
  uint64_t written() const { return position_ + Fill() + inPlace_.size(); }

 protected:
  char* MakeRoom(size_t n) override;

 private:
  void Flush();
  void Copy(const uint8_t* data, size_t size);
  // Writes the run of bytes held in place, or copies it when it is short.
  void TakeInPlace();
  size_t Fill() const { return static_cast<size_t>(next_ - buffer_.get()); }

  std::unique_ptr<File> file_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  size_t bufferSize_;
  uint64_t position_ = 0;
  std::span<const uint8_t> inPlace_;
};

class TextChannel {
 public:
  // A console channel breaks lines at 80 columns and keeps 14 columns for a print zone.
  explicit TextChannel(bool isConsole) : isConsole_(isConsole) {}

  void Attach(ByteSink* sink) { sink_ = sink; }
  bool IsOpen() const { return sink_ != nullptr; }
  int column() const { return column_; }

  // Inline for the report file, which takes every item as it is: the report writes a dozen
  // items per element, most of them constants.
  TextChannel& Text(std::string_view item) {
    if (isConsole_ || sink_ == nullptr) return WrapText(item);
    sink_->Append(item);
    column_ += static_cast<int>(item.size());
    return *this;
  }
  TextChannel& Int(int32_t n) {
    return Form([n](char* out) { return PutIntegerForm(n, out); });
  }
  TextChannel& Real(float x) {
    return Form([x](char* out) { return PutSingleForm(x, out); });
  }
  // A picture "before#####.####after" filled with value; one item on the console, three
  // pieces in the report file, which breaks no lines.
  TextChannel& Picture(std::string_view before, double value, std::string_view after);
  TextChannel& Zone();
  TextChannel& End() {
    Sink().Append("\r\n");
    column_ = 0;
    return *this;
  }
  TextChannel& Line(std::string_view text) { return Text(text).End(); }
  // The typed Enter of an answer already began a fresh line.
  void LineEndedElsewhere() { column_ = 0; }
  // Bytes that move no column: the bell, the clear-screen sequence.
  void Raw(std::string_view bytes);

  // Room for n bytes (at most kComposeRoom) composed in place, then handed over as one item
  // with Composed(start, end): straight in the report file's buffer, else in the channel's own.
  char* Compose(size_t n) {
    if (!isConsole_ && sink_ != nullptr) {
      if (char* room = sink_->Room(n)) return room;
    }
    return own_;
  }
  void Composed(char* start, char* end) {
    if (start == own_) {
      WrapText(std::string_view(start, static_cast<size_t>(end - start)));
      return;
    }
    sink_->Took(end);
    column_ += static_cast<int>(end - start);
  }
  // The same for what is composed in place up to its line's end, which ends with it.
  void ComposedLineEnd(char* end) {
    sink_->Took(end);
    column_ = 0;
  }
  // A composed line of up to 13 pieces (ComposedLine).
  static constexpr size_t kComposeRoom = 640;
  // Whether what is composed at start goes straight to the file, which breaks no lines.
  bool InPlace(const char* start) const { return start != own_; }

 private:
  ByteSink& Sink() { return sink_ != nullptr ? *sink_ : NoSink(); }
  // Only the report file can be written before it exists: a fatal stop.
  [[noreturn]] static ByteSink& NoSink();
  // The console's line breaks, and the stop for a report file that is not open.
  TextChannel& WrapText(std::string_view item);
  void Emit(std::string_view bytes);
  // A number form written where it goes.
  template <class PutForm>
  TextChannel& Form(PutForm put) {
    char* start = Compose(kFormRoom);
    Composed(start, put(start));
    return *this;
  }

  static constexpr int kWidth = 80;
  static constexpr int kZone = 14;
  bool isConsole_;
  ByteSink* sink_ = nullptr;
  int column_ = 0;
  // Where a piece is composed for the console or a sink without room.
  char own_[kComposeRoom];
};

// A line composed in place a piece at a time (the report's element lines: a dozen pieces each,
// without a call, a copy or a check of their own), handed to the channel as one item at End. A
// piece is a text of at most kPieceRoom bytes, or a number form with a label of at most
// kLabelRoom characters before it; a longer text or label goes to the channel as an item of its
// own. The room for all the pieces and the line's end is taken at the start, and each piece returns
// the line with one piece fewer to come: a line of more pieces than it took room for does not
// compile.
inline constexpr size_t kLabelRoom = kFormRoom / 2;
inline constexpr size_t kPieceRoom = kLabelRoom + kFormRoom;

template <int Pieces>
class ComposedLine {
  // The room for the pieces and the line's end.
  static constexpr size_t kRoom = Pieces * kPieceRoom + 2;
  static_assert(Pieces >= 0 && kRoom <= TextChannel::kComposeRoom);
  using Next = ComposedLine<Pieces - 1>;

 public:
  explicit ComposedLine(TextChannel& channel) : channel_(channel) { Take(); }
  Next Text(std::string_view text) {
    if (text.size() > kPieceRoom) return Item(text);
    std::memcpy(at_, text.data(), text.size());
    return Next(channel_, start_, at_ + text.size());
  }
  Next Int(std::string_view label, int32_t n) {
    return Form(label, [n](char* out) { return PutIntegerForm(n, out); });
  }
  Next Hex(std::string_view label, uint32_t n) {
    return Form(label, [n](char* out) { return PutHexText(n, out); });
  }
  // The number field of a picture after its label, for a value of steps / 65536.
  Next Picture(std::string_view label, int64_t steps) {
    Label(label);
    if (char* end = PutGridPictureField(steps, at_)) return Next(channel_, start_, end);
    return Item(GridPictureField(steps));
  }
  // Any form written by put(out), which writes at most kFormRoom bytes.
  template <class PutForm>
  Next Form(std::string_view label, PutForm put) {
    Label(label);
    return Next(channel_, start_, put(at_));
  }
  // A piece left out.
  Next Skip() { return Next(channel_, start_, at_); }
  // Ends the line and goes on with the next one; the channel's column counts from the line's
  // start again at End.
  Next NewLine() {
    if (channel_.InPlace(start_)) return Text("\r\n");
    End();
    return Next(channel_);
  }
  void End() {
    if (!channel_.InPlace(start_)) {
      channel_.Composed(start_, at_);
      channel_.End();
      return;
    }
    std::memcpy(at_, "\r\n", 2);
    channel_.ComposedLineEnd(at_ + 2);
  }

 private:
  template <int>
  friend class ComposedLine;
  ComposedLine(TextChannel& channel, char* start, char* at)
      : channel_(channel), start_(start), at_(at) {}
  void Take() { start_ = at_ = channel_.Compose(kRoom); }
  void Label(std::string_view label) {
    if (label.size() > kLabelRoom) {
      channel_.Composed(start_, at_);
      channel_.Text(label);
      Take();  // room for this piece's form and the rest
      return;
    }
    std::memcpy(at_, label.data(), label.size());
    at_ += label.size();
  }
  Next Item(std::string_view text) {
    channel_.Composed(start_, at_);
    channel_.Text(text);
    return Next(channel_);
  }

  TextChannel& channel_;
  char* start_ = nullptr;
  char* at_ = nullptr;
};

}  // namespace vek
