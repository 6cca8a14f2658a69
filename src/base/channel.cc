#include "base/channel.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "base/text.h"

namespace vek {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace

BufferedFileSink::BufferedFileSink(std::unique_ptr<File> file, std::string name)
    : file_(std::move(file)), name_(std::move(name)), buffer_(new uint8_t[kBufferSize]) {
  next_ = buffer_.get();
  end_ = next_ + kBufferSize;
}

BufferedFileSink::~BufferedFileSink() { Abandon(); }

void BufferedFileSink::Put(std::string_view bytes) {
  Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void BufferedFileSink::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (next_ == end_) Flush();
    size_t n = std::min(size, static_cast<size_t>(end_ - next_));
    std::memcpy(next_, data, n);
    next_ += n;
    data += n;
    size -= n;
  }
}

void BufferedFileSink::Flush() {
  const size_t fill = Fill();
  if (fill == 0 || !file_) return;
  FileError error = file_->WriteAt(position_, {buffer_.get(), fill});
  position_ += fill;
  next_ = buffer_.get();
  Require(error, name_);
}

void BufferedFileSink::Close() {
  if (!file_) return;
  Flush();
  FileError error = file_->Close();
  file_.reset();
  Require(error, name_);
}

void BufferedFileSink::Abandon() {
  if (!file_) return;
  if (Fill() > 0) (void)file_->WriteAt(position_, {buffer_.get(), Fill()});
  next_ = buffer_.get();
  (void)file_->Close();
  file_.reset();
}

void BufferedFileSink::Discard() {
  if (!file_) return;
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
  if (!isConsole_) {
    Emit(item);
    return *this;
  }
  if (column_ > 0 && item.size() > static_cast<size_t>(kWidth - column_)) End();
  while (!item.empty()) {
    if (column_ >= kWidth) End();
    size_t n = std::min(item.size(), static_cast<size_t>(kWidth - column_));
    Emit(item.substr(0, n));
    item.remove_prefix(n);
  }
  return *this;
}

TextChannel& TextChannel::Int(int32_t n) {
  // The number form of IntegerForm, built on the stack: the report writes several per element.
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  size_t digits = 1;
  for (uint32_t rest = magnitude; rest >= 10; rest /= 10) ++digits;
  char text[16];
  text[0] = n < 0 ? '-' : ' ';
  uint32_t rest = magnitude;
  size_t i = digits;
  for (; i > 1; i -= 2, rest /= 100) std::memcpy(text + i - 1, kDigitPairs + 2 * (rest % 100), 2);
  if (i == 1) text[1] = static_cast<char>('0' + rest);
  text[digits + 1] = ' ';
  const size_t size = digits + 2;
  if (isConsole_ || sink_ == nullptr) return Text(std::string_view(text, size));
  sink_->AppendShort(text, size);
  column_ += static_cast<int>(size);
  return *this;
}

TextChannel& TextChannel::Real(float x) { return Text(SingleForm(x)); }

TextChannel& TextChannel::WrapPicture(std::string_view before, double value,
                                      std::string_view after) {
  std::string item(before);
  item += PictureField(value);
  item += after;
  return Text(item);
}

TextChannel& TextChannel::Zone() {
  int next = (column_ / kZone + 1) * kZone;
  if (isConsole_ && kWidth - next < kZone) return End();
  Sink();
  static constexpr std::string_view kBlanks = "              ";
  return Text(kBlanks.substr(0, static_cast<size_t>(next - column_)));
}

void TextChannel::Raw(std::string_view bytes) { Sink().Append(bytes); }

}  // namespace vek
