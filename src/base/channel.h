// Output channels: the 80-column console and the report file, each with its current column.
// The number forms they write: text.h; the console and files behind them: platform.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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
  // A block of which the first size bytes count, copied whole when there is room: a number.
  void AppendShort(const char (&block)[16], size_t size) {
    if (end_ - next_ < 16) return Put({block, size});
    std::memcpy(next_, block, sizeof block);
    next_ += size;
  }

 protected:
  // The free room of the buffer of a sink that has one; none for the others.
  uint8_t* next_ = nullptr;
  uint8_t* end_ = nullptr;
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
  // The name is the file's, for the line on standard error when a write fails.
  explicit BufferedFileSink(std::unique_ptr<File> file, std::string name = {});
  ~BufferedFileSink() override;
  void Put(std::string_view bytes) override;
  void Put(const uint8_t* data, size_t size);
  // Flushes and closes; a failure is a fatal stop.
  void Close();
  // Closes without reporting failures, for use while a fatal stop unwinds.
  void Abandon();
  // Gives the file up unfinished: a kWhole file leaves its name as it was.
  void Discard();
  uint64_t written() const { return position_ + Fill(); }

 private:
  void Flush();
  size_t Fill() const { return static_cast<size_t>(next_ - buffer_.get()); }

  std::unique_ptr<File> file_;
  std::string name_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t position_ = 0;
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
    char block[16];
    return Block(block, WriteIntegerFormInline(n, block));
  }
  TextChannel& Real(float x);
  // A picture "before#####.####after" filled with value; one item on the console, three
  // pieces in the report file, which breaks no lines.
  TextChannel& Picture(std::string_view before, double value, std::string_view after) {
    if (isConsole_ || sink_ == nullptr) return WrapPicture(before, value, after);
    return ReportPicture(before, value, after);
  }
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

 private:
  ByteSink& Sink() { return sink_ != nullptr ? *sink_ : NoSink(); }
  // Only the report file can be written before it exists: a fatal stop.
  [[noreturn]] static ByteSink& NoSink();
  // The console's line breaks, and the stop for a report file that is not open.
  TextChannel& WrapText(std::string_view item);
  TextChannel& WrapPicture(std::string_view before, double value, std::string_view after);
  TextChannel& ReportPicture(std::string_view before, double value, std::string_view after) {
    Text(before);
    char block[16];
    if (const size_t size = WritePictureField(value, block)) {
      Block(block, size);
    } else {
      PictureText(value);
    }
    return Text(after);
  }
  // The field of a value off the grid or beyond the 5 places.
  TextChannel& PictureText(double value);
  // A number form written into a block (base/text.h).
  TextChannel& Block(const char (&block)[16], size_t size) {
    if (isConsole_ || sink_ == nullptr) return WrapText(std::string_view(block, size));
    sink_->AppendShort(block, size);
    column_ += static_cast<int>(size);
    return *this;
  }
  void Emit(std::string_view bytes);

  static constexpr int kWidth = 80;
  static constexpr int kZone = 14;
  bool isConsole_;
  ByteSink* sink_ = nullptr;
  int column_ = 0;
};

}  // namespace vek
