/*
 * Flushes the output before any message goes out, so a failed flush can still add its line after
 * the command's own messages.
 */
#include "tools/command_output.h"

#include <string>

namespace vek {

int WriteCommandOutput(Console& console, std::string_view program, int status, std::string_view out,
                       std::string_view errors) {
  console.Write(out);
  std::string messages(errors);
  if (!console.Flush()) {
    messages.append(program).append(": standard output: cannot be written\n");
    status = 1;
  }
  std::string_view rest = messages;
  while (!rest.empty()) {
    // A last line without a newline counts too: end is npos and substr takes the rest.
    const size_t end = rest.find('\n');
    console.WriteError(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return status;
}

}  // namespace vek
