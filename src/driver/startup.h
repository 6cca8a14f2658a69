// Start-up: the command line, the banner, and the command file read into the item list by the
// loader it shares with the check (run/item_list.h). Then the loop: loop.h.
#pragma once

#include <string_view>

#include "base/items.h"
#include "run/run.h"

namespace vek {

// Takes the command word from the command line; false when there is none.
bool TakeCommandLine(Run& run, std::string_view commandLine);
void StartUp(Run& run);
// Loads the items of a command file's bytes into the item list.
void LoadItems(Run& run, std::string_view data);
void LoadItems(Run& run, ItemReader& reader);

}  // namespace vek
