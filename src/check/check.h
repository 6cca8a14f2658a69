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
};

// The findings for the bytes of a command file, in line order.
std::vector<CheckFinding> CheckCommandFile(FileSystem& files, std::string_view commandFileName,
                                           std::string_view data);

// Reads the command file (the name as the run resolves it, "JOBS.DAT") and writes a line for
// each finding and a summary line to standard output. Returns 0 when nothing or only notes were
// found, 1 for warnings or errors, 2 when the command file cannot be read.
int RunCheck(Platform& platform, std::string_view commandFileName);

}  // namespace vek
