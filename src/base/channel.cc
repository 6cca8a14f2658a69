/*
 * Gathers written bytes into file writes and lays text out in columns for the console and the
 * report. Text passes through a channel, which counts the column, into its sink's free room
 * between next_ and end_. When that room runs out, MakeRoom flushes the buffer at position_, the
 * file offset reached so far. A run held in place waits beside the buffer until TakeInPlace writes
 * or copies it. Close is the ending that reports errors; destruction alone falls back on Abandon.
 */
#include "base/channel.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "base/text.h"

namespace vek {

namespace {
// A run of bytes held in place at least this long is written from where it lies.
constexpr size_t kInPlaceWrite = 8 * 1024;
}  // namespace

BufferedFileSink::BufferedFileSink(std::unique_ptr<File> file, std::string name, size_t bufferSize)
    : file_(std::move(file)), name_(std::move(name)), bufferSize_(bufferSize) {}

BufferedFileSink::~BufferedFileSink() { Abandon(); }

void BufferedFileSink::Put(std::string_view bytes) {
  Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

char* BufferedFileSink::MakeRoom(size_t n) {
  if (n > bufferSize_) return nullptr;
  TakeInPlace();
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
    next_ = buffer_.get();
    end_ = next_ + bufferSize_;
  }
  if (static_cast<size_t>(end_ - next_) < n) Flush();
  return next_;
}

void BufferedFileSink::Put(const uint8_t* data, size_t size) {
  TakeInPlace();
  Copy(data, size);
}

void BufferedFileSink::Copy(const uint8_t* data, size_t size) {
  while (size > 0) {
    // Both pointers start out null and so equal, which makes the first copy allocate the buffer
    // here.
    if (next_ == end_) MakeRoom(1);
    size_t n = std::min(size, static_cast<size_t>(end_ - next_));
    std::memcpy(next_, data, n);
    next_ += n;
    data += n;
    size -= n;
  }
}

void BufferedFileSink::PutInPlace(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  // Joining goes by address alone: 50 bytes at 1000 followed by 20 at 1050 become one run of 70.
  if (!inPlace_.empty() && bytes.data() == inPlace_.data() + inPlace_.size()) {
    inPlace_ = {inPlace_.data(), inPlace_.size() + bytes.size()};
    return;
  }
  TakeInPlace();
  inPlace_ = bytes;
}

void BufferedFileSink::TakeInPlace() {
  if (inPlace_.empty()) return;
  const std::span<const uint8_t> bytes = inPlace_;
  // Cleared first, because Copy can reach MakeRoom, which calls this method again.
  inPlace_ = {};
  if (bytes.size() < kInPlaceWrite || !file_) return Copy(bytes.data(), bytes.size());
  // The buffered bytes come earlier in the file, and flushing them moves position_ to where this
  // run starts.
  Flush();
  FileError error = file_->WriteAt(position_, bytes);
  position_ += bytes.size();
  Require(error, name_);
}

void BufferedFileSink::Flush() {
  const size_t fill = Fill();
  if (fill == 0 || !file_) return;
  FileError error = file_->WriteAt(position_, {reinterpret_cast<uint8_t*>(buffer_.get()), fill});
  // The state moves on before Require can stop, so that Abandon during the unwinding doesn't write
  // these bytes again.
  position_ += fill;
  next_ = buffer_.get();
  Require(error, name_);
}

void BufferedFileSink::Close() {
  if (!file_) return;
  TakeInPlace();
  Flush();
  FileError error = file_->Close();
  // Released before the error is raised, so the destructor finds no file to close a second time.
  file_.reset();
  Require(error, name_);
}

// Buffered bytes are still written, but a pending in-place run is dropped.
void BufferedFileSink::Abandon() {
  if (!file_) return;
  inPlace_ = {};
  if (Fill() > 0) {
    (void)file_->WriteAt(position_, {reinterpret_cast<uint8_t*>(buffer_.get()), Fill()});
  }
  next_ = buffer_.get();
  (void)file_->Close();
  file_.reset();
}

void BufferedFileSink::Discard() {
  if (!file_) return;
  inPlace_ = {};
  next_ = buffer_.get();
  file_->Discard();
  file_.reset();
}

ByteSink& TextChannel::NoSink() { Fail(Failure::kBadFileNameOrNumber); }

void TextChannel::Emit(std::string_view bytes) {
  Sink().Append(bytes);
  column_ += static_cast<int>(bytes.size());
}

TextChannel& TextChannel::WrapText(std::string_view item) {
  // The report file breaks no lines, and most items fit on the console's line.
  if (!isConsole_ ||
      (!item.empty() && column_ < kWidth && item.size() <= static_cast<size_t>(kWidth - column_))) {
    Emit(item);
    return *this;
  }
  // An item too long for the rest of the line starts a fresh one: 10 characters at column 75 move
  // down whole, while 100 at column 0 split into 80 and 20. A line filled exactly to 80 is ended
  // only when more text arrives.
  if (column_ > 0 && item.size() > static_cast<size_t>(kWidth - column_)) End();
  while (!item.empty()) {
    if (column_ >= kWidth) End();
    size_t n = std::min(item.size(), static_cast<size_t>(kWidth - column_));
    Emit(item.substr(0, n));
    item.remove_prefix(n);
  }
  return *this;
}

TextChannel& TextChannel::Picture(std::string_view before, double value, std::string_view after) {
  if (isConsole_ || sink_ == nullptr) {
    std::string item(before);
    item += PictureField(value);
    item += after;
    return Text(item);
  }
  Text(before);
  char* start = Compose(kFormRoom);
  // On null nothing is handed over, so the composed room is simply left unused.
  if (char* end = PutPictureField(value, start)) {
    Composed(start, end);
  } else {
    Text(PictureField(value));
  }
  return Text(after);
}

TextChannel& TextChannel::Zone() {
  // A column already on a zone start moves a full zone, so 1 to 14 blanks are needed. On the
  // console, column 55 goes to 56, but 56 would go to 70, where only 10 columns remain, so the
  // line ends.
  int next = (column_ / kZone + 1) * kZone;
  if (isConsole_ && kWidth - next < kZone) return End();
  Sink();
  static constexpr std::string_view kBlanks = "              ";
  return Text(kBlanks.substr(0, static_cast<size_t>(next - column_)));
}

void TextChannel::Raw(std::string_view bytes) { Sink().Append(bytes); }

}  // namespace vek
