#include "driver/run_vek.h"

#include "base/fatal.h"
#include "base/text.h"
#include "driver/loop.h"
#include "driver/startup.h"

namespace vek {

namespace {

// A stopped run leaves its files as they stand; what the report holds so far is kept.
void AbandonFiles(Run& run) {
  run.report.Attach(nullptr);
  if (run.open.report) run.open.report->Abandon();
  run.open.report.reset();
  // The bodies stored before the stop reach the file, as they would have one by one.
  if (run.open.temporary) run.store.AbandonPending();
  if (run.open.temporary) (void)run.open.temporary->Close();
  if (run.open.source) (void)run.open.source->Close();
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
  auto run = std::make_unique<Run>(platform);
  try {
    if (!TakeCommandLine(*run, commandLine)) return 2;
    StartUp(*run);
    RunInstructionLoop(*run);
    return 0;
  } catch (const FatalStop& stop) {
    ShowStopNotice(*run, stop.failure);
    AbandonFiles(*run);
    return 1;
  }
}

}  // namespace vek
