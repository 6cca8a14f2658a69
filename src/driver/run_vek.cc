#include "driver/run_vek.h"

#include <new>

#include "base/fatal.h"
#include "base/text.h"
#include "driver/loop.h"
#include "driver/startup.h"

namespace vek {

namespace {

constexpr std::string_view kConsoleLost =
    "vek: the console output could not be written; the run went on without it";

// A stopped run leaves its files as they stand; what the report holds so far is kept. A run
// that a signal ended also removes its temporary file, while it still holds the lock.
void AbandonFiles(Run& run, Failure failure) {
  run.report.Attach(nullptr);
  if (run.open.report) run.open.report->Abandon();
  run.open.report.reset();
  if (failure == Failure::kInterrupted && run.open.temporary) {
    (void)run.platform.files.Remove(run.files.temporaryName);
  }
  if (run.open.temporary) (void)run.open.temporary->Close();
  if (run.open.source) (void)run.open.source->Close();
}

int Stop(Run& run, Failure failure) {
  ShowStopNotice(run, failure);
  AbandonFiles(run, failure);
  return 1;
}

int RunOnce(Platform& platform, std::string_view commandLine) {
  auto run = std::make_unique<Run>(platform);
  try {
    if (!TakeCommandLine(*run, commandLine)) return 2;
    StartUp(*run);
    RunInstructionLoop(*run);
    return 0;
  } catch (const FatalStop& stop) {
    return Stop(*run, stop.failure);
  } catch (const std::bad_alloc&) {
    return Stop(*run, Failure::kOutOfMemory);
  }
}

}  // namespace

void ShowStopNotice(Run& run, Failure failure) {
  TextChannel& out = run.console;
  if (out.column() != 0) out.End();
  out.End();
  const CommandState& c = run.command;
  std::string notice = FailureText(failure);
  if (c.ending) {
    notice += " at the end of the run";
  } else if (c.running) {
    notice += " at Ref:" + IntegerForm(c.instructionSlot) + "(" + c.trimmedItem + ")";
  } else if (!c.commandFileName.empty()) {
    notice += " while reading " + c.commandFileName;
  }
  out.Line(notice);
  if (failure == Failure::kInputPastEnd && c.bareLineFeed) {
    // One console line: the notice must not wrap.
    out.Line("Lines of a command file must end with CR LF; this one has LF alone.");
  }
}

int RunVek(Platform& platform, std::string_view commandLine) {
  int status = RunOnce(platform, commandLine);
  if (!platform.console.Flush()) {
    platform.console.WriteError(kConsoleLost);
    status = 1;
  }
  return status;
}

}  // namespace vek
