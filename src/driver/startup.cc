#include "driver/startup.h"

#include <algorithm>
#include <vector>

#include "base/fatal.h"
#include "base/items.h"
#include "driver/options.h"
#include "run/diagnostics.h"
#include "run/item_list.h"
#include "run/screen.h"

namespace vek {

namespace {

// The command file ended before its END item: the line named is its last one.
[[noreturn]] void StopAtEndOfFile(Run& run, const ItemReader& reader) {
  CommandState& c = run.command;
  // The file ends at its first Ctrl-Z; what follows cannot explain a missing END.
  c.bareLineFeed = reader.SawBareLineFeed();
  c.readLine = reader.LinesRead();
  Fail(Failure::kInputPastEnd, {},
       c.bareLineFeed ? "the command file ends before its END item (its lines end with LF "
                        "alone, not CR LF)"
                      : "the command file ends before its END item");
}

}  // namespace

bool TakeCommandLine(Run& run, std::string_view commandLine) {
  size_t first = commandLine.find_first_not_of(' ');
  commandLine = first == std::string_view::npos ? std::string_view() : commandLine.substr(first);
  commandLine = commandLine.substr(0, commandLine.find('\r'));
  std::vector<std::string> words = SplitCommandLine(commandLine, 1);
  if (words.empty()) {
    run.console.Line(std::string(8, ' ') + " requires a command line argument.").End();
    return false;
  }
  run.command.commandWord = CommandWord(words.front());
  run.command.commandFileName = run.command.commandWord + ".DAT";
  return true;
}

void LoadItems(Run& run, std::string_view data) {
  ItemReader reader(data);
  LoadItems(run, reader);
}

void LoadItems(Run& run, ItemReader& reader) {
  CommandState& c = run.command;
  switch (LoadItemList(c, reader).end) {
    case ListEnd::kEndItem:
      return;
    case ListEnd::kEndOfFile:
      StopAtEndOfFile(run, reader);
    case ListEnd::kTooMany:
      // More than 499 instruction items: none of them runs.
      c.readLine = c.itemLines[kItemSlots];
      run.outcome.partial = true;
      WriteDiagnostic(run, "more than 499 items before END; no instruction was carried out");
      return;
  }
}

void StartUp(Run& run) {
  ClearScreen(run);
  run.console.End().Line(kBanner).End().End();
  run.console.Line(" Attempting to open " + run.command.commandFileName + " (DAT file)");
  std::unique_ptr<File> file;
  const FileError opened =
      run.platform.files.Open(run.command.commandFileName, OpenMode::kRead, &file);
  // Resolved once opened: a name that opened as written needs no further look.
  run.command.commandFileOnDisk = run.platform.files.ResolvedName(run.command.commandFileName);
  Require(opened);
  run.command.commandFile = file->Identity();
  // Read up to END or the last item slot only, a block at a time.
  uint64_t length = SIZE_MAX;
  if (file->Length(&length) != FileError::kNone) length = SIZE_MAX;
  uint64_t position = 0;
  ItemReader reader(
      [&](std::span<char> out) {
        StopIfInterrupted(run.platform.console);
        size_t got = 0;
        Require(file->ReadAt(position, {reinterpret_cast<uint8_t*>(out.data()), out.size()}, &got));
        position += got;
        return got;
      },
      static_cast<size_t>(std::min<uint64_t>(length, SIZE_MAX)));
  LoadItems(run, reader);
  (void)file->Close();
}

}  // namespace vek
