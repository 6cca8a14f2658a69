#include "driver/loop.h"

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "instructions/dispatch.h"
#include "run/screen.h"

namespace vek {

namespace {

void WriteEcho(Run& run, TextChannel& channel) {
  const CommandState& c = run.command;
  channel.Text(" Ref:").Int(c.referenceNumber).Zone();
  channel.Text(c.isComment ? "Comment:" : "Instruction:").Text(c.trimmedItem).End();
}

void EndOfRun(Run& run) {
  run.command.ending = true;
  // A temporary file that cannot be removed is left holding every body, as after a stop.
  if (run.open.temporary) run.store.WritePending();
  if (run.open.report) run.open.report->Close();
  run.report.Attach(nullptr);
  // Removed while its lock is held, so that no other run can take the file in between.
  const std::string& temporary = run.files.temporaryName;
  const FileError removed =
      temporary.empty() ? FileError::kNone : run.platform.files.Remove(temporary);
  if (run.open.temporary) Require(run.open.temporary->Close(), temporary);
  run.open.temporary.reset();
  if (run.open.source) (void)run.open.source->Close();
  run.open.source.reset();
  run.console.End().Line(kBanner);
  Require(removed, temporary);
}

}  // namespace

void RunInstructionLoop(Run& run) {
  CommandState& c = run.command;
  ResetParameters(run.parameters, run.centre);
  c.running = true;
  for (c.referenceNumber = 1; c.referenceNumber <= c.itemCount; ++c.referenceNumber) {
    StopIfInterrupted(run.platform.console);
    c.instructionSlot = c.referenceNumber;
    c.trimmedItem = TrimBlanks(c.items[static_cast<size_t>(c.referenceNumber)]);
    c.keyword = LowerCase(c.trimmedItem);
    c.isComment = false;
    if (const DispatchRow* row = FindDispatchRow(c.keyword)) {
      row->action(run);
    } else {
      c.isComment = true;
    }
    WriteEcho(run, run.console);
    if (c.reportOpen) WriteEcho(run, run.report);
  }
  EndOfRun(run);
}

}  // namespace vek
