// "vek --check": the mistakes of a command file, found before it runs by reading the command file
// alone with the run's own item rules and looking up, never opening, the files it names. The
// findings are worded here; the rules are the run's: the item list's loader (run/item_list.h),
// the number rules (base/text.h), the name guards (run/names.h) and what each instruction takes
// and does (instructions/dispatch.h). "Did you mean": edit_distance.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace vek {

enum class Severity { kError, kWarning, kNote };

// A place in the command file: a line, counted from 1, and the bytes [begin, end) of an item on
// it; begin == end for the line as a whole.
struct CheckPlace {
  int line = 0;
  size_t begin = 0;
  size_t end = 0;
};

// What a finding is about, where an editor treats it apart from the others.
enum class CheckTopic {
  kItems,
  kLineEnds,  // lines that end with LF alone
  kNoEnd,     // the command file has no END item
};

struct CheckFinding {
  int line = 0;  // of the command file, counted from 1
  Severity severity = Severity::kNote;
  std::string text;
  // For an error at which a run stops: the item list slot of the instruction where it stops, or
  // 0 when no instruction runs at all; kNoStop for every other finding.
  int stopSlot = -1;
  // The run stops there whatever the files hold.
  bool surely = false;
  static constexpr int kNoStop = -1;
  // The bytes of the item it is about; begin == end for its line as a whole.
  size_t begin = 0;
  size_t end = 0;
  CheckTopic topic = CheckTopic::kItems;
  // What the item is likely meant to be ("color" for "colour"); empty when nothing is suggested.
  std::string replacement;
  // A second place that belongs to the finding (the "find" that set the criterion, the "report"
  // after which a setting comes too late), and what stands there; line 0 when there is none.
  CheckPlace related;
  std::string relatedText;
};

// Whether the check may look up the files the command file names (a document that is no file on
// disk has no directory to look in): without lookups every file it would look for counts as there.
enum class FileLookups { kMade, kNone };

// The findings for the bytes of a command file, in line order.
std::vector<CheckFinding> CheckCommandFile(FileSystem& files, std::string_view commandFileName,
                                           std::string_view data,
                                           FileLookups lookups = FileLookups::kMade);

// Reads the command file (the name as the run resolves it, "JOBS.DAT") and writes a line for
// each finding and a summary line to standard output. Returns 0 when nothing or only notes were
// found, 1 for warnings or errors, 2 when the command file cannot be read.
int RunCheck(Platform& platform, std::string_view commandFileName);

}  // namespace vek
