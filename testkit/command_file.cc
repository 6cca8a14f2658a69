/*
 * Joins lines into the text of a command file, the list overload copying its views into strings
 * for the vector one, and quotes items that a plain line would split.
 */
#include "testkit/command_file.h"

namespace vek::testing {

std::string CommandFile(std::initializer_list<std::string_view> lines) {
  return CommandFile(std::vector<std::string>(lines.begin(), lines.end()));
}

std::string CommandFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END\r\n";
}

std::vector<std::string> ItemLines(const std::vector<std::string>& items) {
  std::vector<std::string> lines;
  for (const std::string& item : items) {
    // A,B goes into double quotes, while A.SCN stays bare.
    const bool quote =
        item.find_first_of(",\r\n") != std::string::npos && item.find('"') == std::string::npos;
    lines.push_back(quote ? "\"" + item + "\"" : item);
  }
  return lines;
}

}  // namespace vek::testing
