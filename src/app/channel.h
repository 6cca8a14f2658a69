// Output channels: the 80-column console and the report file, each with its current column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/platform.h"

namespace vek {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::string_view bytes) = 0;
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
  explicit BufferedFileSink(std::unique_ptr<File> file);
  ~BufferedFileSink() override;
  void Put(std::string_view bytes) override;
  void Put(const uint8_t* data, size_t size);
  // Flushes and closes; a failure is a fatal stop.
  void Close();
  // Closes without reporting failures, for use while a fatal stop unwinds.
  void Abandon();
  uint64_t written() const { return position_ + fill_; }

 private:
  void Flush();

  std::unique_ptr<File> file_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t fill_ = 0;
  uint64_t position_ = 0;
};

class TextChannel {
 public:
  // A console channel breaks lines at 80 columns and keeps 14 columns for a print zone.
  explicit TextChannel(bool isConsole) : isConsole_(isConsole) {}

  void Attach(ByteSink* sink) { sink_ = sink; }
  bool IsOpen() const { return sink_ != nullptr; }
  int column() const { return column_; }

  TextChannel& Text(std::string_view item);
  TextChannel& Int(int32_t n);
  TextChannel& Real(float x);
  // A picture "before#####.####after" filled with value.
  TextChannel& Picture(std::string_view before, double value, std::string_view after);
  TextChannel& Zone();
  TextChannel& End();
  TextChannel& Line(std::string_view text) { return Text(text).End(); }
  // The typed Enter of an answer already began a fresh line.
  void LineEndedElsewhere() { column_ = 0; }
  // Bytes that move no column: the bell, the clear-screen sequence.
  void Raw(std::string_view bytes);

 private:
  ByteSink& Sink();
  void Emit(std::string_view bytes);

  static constexpr int kWidth = 80;
  static constexpr int kZone = 14;
  bool isConsole_;
  ByteSink* sink_ = nullptr;
  int column_ = 0;
};

}  // namespace vek
