/*
 * Turns items into text, tracks the current column, and passes the bytes to the attached sink,
 * which for a file gathers them in 64 KiB blocks. Numbers, pictures and zone blanks all go through
 * Text, where console lines are broken, and then Emit, which moves the column. A file needs an
 * explicit Close for its last write to be checked, since the destructor ignores failures.
 */
#include "app/channel.h"

#include <algorithm>
#include <cstring>

#include "app/fatal.h"
#include "app/text.h"

namespace vek {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

BufferedFileSink::BufferedFileSink(std::unique_ptr<File> file)
    : file_(std::move(file)), buffer_(new uint8_t[kBufferSize]) {}

BufferedFileSink::~BufferedFileSink() { Abandon(); }

void BufferedFileSink::Put(std::string_view bytes) {
  Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void BufferedFileSink::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (fill_ == kBufferSize) Flush();
    size_t n = std::min(size, kBufferSize - fill_);
    std::memcpy(buffer_.get() + fill_, data, n);
    fill_ += n;
    data += n;
    size -= n;
  }
}

void BufferedFileSink::Flush() {
  if (fill_ == 0 || !file_) return;
  FileError error = file_->WriteAt(position_, {buffer_.get(), fill_});
  // Position and fill move on before the error is raised, so Abandon, run by the destructor, does
  // not write the same block again.
  position_ += fill_;
  fill_ = 0;
  Require(error);
}

void BufferedFileSink::Close() {
  if (!file_) return;
  Flush();
  FileError error = file_->Close();
  // Released before the error is raised, so the destructor finds nothing left to close.
  file_.reset();
  Require(error);
}

void BufferedFileSink::Abandon() {
  if (!file_) return;
  if (fill_ > 0) (void)file_->WriteAt(position_, {buffer_.get(), fill_});
  fill_ = 0;
  (void)file_->Close();
  file_.reset();
}

ByteSink& TextChannel::Sink() {
  // Only the report file can be written before it exists.
  if (sink_ == nullptr) Fail(Failure::kBadFileNameOrNumber);
  return *sink_;
}

void TextChannel::Emit(std::string_view bytes) {
  Sink().Put(bytes);
  column_ += static_cast<int>(bytes.size());
}

TextChannel& TextChannel::Text(std::string_view item) {
  if (!isConsole_) {
    Emit(item);
    return *this;
  }
  // An item too long for the rest of the line moves whole to a fresh one: at column 70, 10
  // characters stay and 11 move. The loop splits only items over 80.
  if (column_ > 0 && item.size() > static_cast<size_t>(kWidth - column_)) End();
  while (!item.empty()) {
    if (column_ >= kWidth) End();
    size_t n = std::min(item.size(), static_cast<size_t>(kWidth - column_));
    Emit(item.substr(0, n));
    item.remove_prefix(n);
  }
  return *this;
}

TextChannel& TextChannel::Int(int32_t n) { return Text(IntegerForm(n)); }

TextChannel& TextChannel::Real(float x) { return Text(SingleForm(x)); }

TextChannel& TextChannel::Picture(std::string_view before, double value, std::string_view after) {
  std::string item(before);
  item += PictureField(value);
  item += after;
  return Text(item);
}

TextChannel& TextChannel::Zone() {
  // Column 5 goes to 14. From column 56 the next stop is 70, which leaves 10 columns, so the
  // console ends the line instead.
  int next = (column_ / kZone + 1) * kZone;
  if (isConsole_ && kWidth - next < kZone) return End();
  Sink();
  static constexpr std::string_view kBlanks = "              ";
  return Text(kBlanks.substr(0, static_cast<size_t>(next - column_)));
}

TextChannel& TextChannel::End() {
  Sink().Put("\r\n");
  column_ = 0;
  return *this;
}

void TextChannel::Raw(std::string_view bytes) { Sink().Put(bytes); }

}  // namespace vek
