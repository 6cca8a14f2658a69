/*
 * Turns the program's arguments into an Invocation. ParseCommandLine takes options up to the first
 * other word, joins the rest into the command text, splits that text again to find the command
 * file, and last rejects requests that do not go together. Errors are returned as an Invocation of
 * their own, not thrown. CommandWord and CommandFileName derive the file's name from the typed
 * word.
 */
#include "driver/options.h"

#include <cstdint>
#include <vector>

#include "base/items.h"

namespace vek {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The command-line text as start-up takes it: no leading blanks, nothing from the first CR on.
std::string_view UpToCarriageReturn(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // substr throws when its start lies past the end, so a text of blanks alone needs its own case.
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  return text.substr(0, text.find('\r'));
}

// Starts from a fresh Invocation: options read before the error are dropped.
Invocation UsageError(std::string error) {
  Invocation invocation;
  invocation.request = Invocation::Request::kUsageError;
  invocation.error = std::move(error);
  return invocation;
}

}  // namespace

// Changes only the letters a to z; other bytes stay. "./w.d/task.txt" becomes "./W.D/TASK.TXT",
// its last part starts at 6, the period found is at 10, and "./W.D/TASK" remains.
std::string CommandWord(std::string_view word) {
  std::string text(word);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  size_t lastPart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsSeparator(text[i])) lastPart = i + 1;
  }
  // The first period of the last part counts, so "a.b.c" becomes "A".
  const size_t period = text.find('.', lastPart);
  if (period != std::string::npos) text.erase(period);
  return text;
}

std::string CommandFileName(std::string_view word) { return CommandWord(word) + ".DAT"; }

Invocation ParseCommandLine(std::span<const std::string_view> args) {
  Invocation invocation;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument ends the options as well; a lone "-" does not and is refused as unknown.
    if (arg.empty() || arg[0] != '-') break;
    if (arg == "--") {
      ++i;
      break;
    }
    using Request = Invocation::Request;
    // The first of help and version wins, and --check cannot displace either, while both displace
    // an earlier --check.
    const bool information =
        invocation.request == Request::kHelp || invocation.request == Request::kVersion;
    if (arg == "--yes") {
      invocation.options.yes = true;
    } else if (arg == "--strict") {
      invocation.options.strict = true;
    } else if (arg == "--verbose") {
      invocation.options.verbose = true;
    } else if (arg == "--check") {
      if (!information) invocation.request = Request::kCheck;
    } else if (arg == "--help" || arg == "-h") {
      if (!information) invocation.request = Request::kHelp;
    } else if (arg == "--version" || arg == "-V") {
      if (!information) invocation.request = Request::kVersion;
    } else if (arg == "--depfile" || arg == "--deptarget") {
      // The value is the next argument, whatever it holds, as a compiler's -MF takes it.
      if (i + 1 == args.size() || args[i + 1].empty()) {
        return UsageError(std::string(arg) +
                          (arg == "--depfile" ? " needs a file name" : " needs a target name"));
      }
      const std::string value(args[++i]);
      // A repeated --depfile replaces the earlier name; each --deptarget adds one.
      if (arg == "--depfile") {
        invocation.depfile = value;
      } else {
        invocation.depTargets.push_back(value);
      }
    } else {
      return UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  // Joining loses the argument boundaries: "my job" given as one argument is split into two words
  // below.
  for (size_t j = i; j < args.size(); ++j) {
    if (j > i) invocation.commandText += ' ';
    invocation.commandText += args[j];
  }
  const std::vector<std::string> words =
      SplitCommandLine(UpToCarriageReturn(invocation.commandText), SIZE_MAX);
  // A later option would be taken for an ignored word, and "vek JOBS --check" would run JOBS.
  for (size_t w = 1; w < words.size(); ++w) {
    // The first word is exempt, since after "--" a command file's name may begin with a dash.
    if (words[w][0] == '-') {
      return UsageError("'" + words[w] + "' after the command file's name; options go before it");
    }
  }
  if (!words.empty()) invocation.commandFile = words.front();
  using Request = Invocation::Request;
  // A run without a command file passes here and is reported by CarryOutRun.
  if (invocation.request == Request::kCheck && words.empty()) {
    return UsageError("--check needs the name of a command file");
  }
  // Empty values were refused above, so an empty depfile means the option was not given.
  if (!invocation.depTargets.empty() && invocation.depfile.empty()) {
    return UsageError("--deptarget needs --depfile");
  }
  // Only a run reads and writes files to depend on.
  if (!invocation.depfile.empty() && invocation.request != Request::kRun) {
    const char* other = invocation.request == Request::kCheck  ? "--check"
                        : invocation.request == Request::kHelp ? "--help"
                                                               : "--version";
    return UsageError(std::string("--depfile does not go with ") + other);
  }
  return invocation;
}

}  // namespace vek
