#include "base/items.h"

namespace vek {

namespace {
constexpr char kCtrlZ = 26;
}

std::vector<std::string> SplitCommandLine(std::string_view text, size_t maxWords) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (words.size() >= maxWords) break;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

ItemReader::ItemReader(std::string_view data) : data_(data) {
  size_t end = data_.find(kCtrlZ);
  if (end != std::string_view::npos) data_ = data_.substr(0, end);
}

std::optional<std::string> ItemReader::ReadItem() {
  while (!AtEnd() && Peek() == ' ') ++position_;
  for (; counted_ < position_; ++counted_) {
    if (data_[counted_] == '\n') ++line_;
  }
  if (AtEnd()) return std::nullopt;
  if (Peek() == '"') return ReadQuoted();
  return ReadUnquoted();
}

std::string ItemReader::ReadQuoted() {
  ++position_;
  size_t close = data_.find('"', position_);
  if (close == std::string_view::npos) close = data_.size();
  std::string item(data_.substr(position_, close - position_));
  position_ = close < data_.size() ? close + 1 : close;
  while (!AtEnd() && Peek() == ' ') ++position_;
  if (!AtEnd() && Peek() == ',') {
    ++position_;
  } else if (!AtEnd() && Peek() == '\r') {
    ++position_;
    if (!AtEnd() && Peek() == '\n') ++position_;
  }
  return item;
}

std::string ItemReader::ReadUnquoted() {
  std::string item;
  bool afterDroppedLineFeed = false;
  while (!AtEnd()) {
    char c = data_[position_++];
    if (c == ',') break;
    if (c == '\r') {
      if (afterDroppedLineFeed) {
        afterDroppedLineFeed = false;
        continue;
      }
      if (!AtEnd() && Peek() == '\n') ++position_;
      break;
    }
    afterDroppedLineFeed = (c == '\n');
    if (c == '\n' || c == '\0') continue;
    item += c;
  }
  size_t first = item.find_first_not_of('\t');
  item.erase(0, first == std::string::npos ? item.size() : first);
  size_t last = item.find_last_not_of(' ');
  item.erase(last == std::string::npos ? 0 : last + 1);
  return item;
}

std::optional<std::string> ParseAnswer(std::string_view line) {
  ItemReader reader(line);
  std::string item = reader.ReadItem().value_or(std::string());
  if (reader.Rest().find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return item;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool HasBareLineFeed(std::string_view data) {
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) return true;
  }
  return false;
}

}  // namespace vek
