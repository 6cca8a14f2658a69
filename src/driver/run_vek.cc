#include "driver/run_vek.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/items.h"
#include "base/program.h"
#include "base/text.h"
#include "check/check.h"
#include "driver/depfile.h"
#include "driver/loop.h"
#include "driver/options.h"
#include "driver/startup.h"
#include "driver/usage.h"
#include "run/diagnostics.h"

namespace vek {

namespace {

constexpr std::string_view kConsoleLost =
    "the console output could not be written; the run went on without it";

// A stopped run leaves its files as they stand; what the report holds so far is kept. A run
// that a signal ended also removes its temporary file, while it still holds the lock.
void AbandonFiles(Run& run, Failure failure) {
  // The channel is detached before the report is destroyed below, so it is not left pointing at a
  // dead object.
  run.report.Attach(nullptr);
  if (run.open.report) run.open.report->Abandon();
  run.open.report.reset();
  if (failure == Failure::kInterrupted && run.open.temporary) {
    (void)run.platform.files.Remove(run.files.temporaryName);
  } else if (run.open.temporary) {
    // The bodies stored before the stop reach the file, as they would have one by one.
    run.store.AbandonPending();
  }
  // Close results are dropped: the stop has already been reported and decides the exit status.
  if (run.open.temporary) (void)run.open.temporary->Close();
  if (run.open.source) (void)run.open.source->Close();
}

constexpr std::string_view kTryHelp = "Try 'vek --help'.";

void WriteStopDiagnostic(Run& run, const FatalStop& stop) {
  std::string text;
  if (!stop.file.empty()) text = run.platform.files.ResolvedName(stop.file) + ": ";
  text += stop.cause.empty() ? std::string(FailureCause(stop.failure)) : stop.cause;
  WriteDiagnostic(run, text);
}

// The summary of --verbose: what the run changed in each class, and what it created.
void WriteSummary(Run& run, bool stopped) {
  const ElementStore& store = run.store;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    int changed = 0;
    int added = 0;
    int deleted = 0;
    const ClassInfo& info = store.Class(cls);
    for (int n = 1; n <= info.count; ++n) {
      const uint16_t row = store.Entry(cls, n).replacement;
      if (row == 0) continue;
      const bool empty = store.Replacement(row).length == 0;
      if (n > info.indexed) {
        added += empty ? 0 : 1;  // one added and deleted again leaves nothing
      } else if (empty) {
        ++deleted;
      } else {
        ++changed;
      }
    }
    const std::string_view label = info.label;
    WriteRunDiagnostic(run, std::string(label.substr(0, label.find(' '))) + ": " +
                                std::to_string(changed) + " changed, " + std::to_string(added) +
                                " added, " + std::to_string(deleted) + " deleted");
  }
  const RunOutcome& o = run.outcome;
  if (o.saved) {
    WriteRunDiagnostic(run, "created " + run.platform.files.ResolvedName(o.createdName) + " (" +
                                std::to_string(o.createdSize) + " bytes)");
    return;
  }
  std::string line = "no created file written";
  if (stopped) {
    line += ": the run stopped";
  } else if (!o.saveDeclined) {
    line += ": no save instruction was carried out";
  }  // else the save's own line said why
  WriteRunDiagnostic(run, line);
}

void ShowUsageError(Platform& platform, std::string_view error) {
  WriteProgramDiagnostic(platform.console, error);
  platform.console.WriteError(kTryHelp);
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
    out.Line("Lines must end with CR LF, not LF alone; mend with: sed -i 's/\\r*$/\\r/' FILE");
  }
}

namespace {

// A console that could not be written is a failure, whatever else the run did.
int WithConsoleChecked(Run& run, int status) {
  // Status 1 replaces any other here, so even a run done in part (3) reports the lost console.
  if (run.platform.console.Flush()) return status;
  WriteRunDiagnostic(run, kConsoleLost);
  return 1;
}

int CarryOutRun(Platform& platform, const Invocation& invocation) {
  // What the file system remembers of names holds for one run.
  platform.files.ForgetNames();
  std::optional<DependencyRecorder> recorder;
  if (!invocation.depfile.empty()) recorder.emplace(platform.files);
  Platform runPlatform{platform.console, recorder ? *recorder : platform.files};
  auto run = std::make_unique<Run>(runPlatform);
  run->options = invocation.options;
  bool stopped = false;
  try {
    if (!TakeCommandLine(*run, invocation.commandText)) {
      ShowUsageError(platform, "no command file was named");
      return WithConsoleChecked(*run, 2);
    }
    StartUp(*run);
    RunInstructionLoop(*run);
  } catch (const FatalStop& stop) {
    ShowStopNotice(*run, stop.failure);
    WriteStopDiagnostic(*run, stop);
    AbandonFiles(*run, stop.failure);
    stopped = true;
  } catch (const std::bad_alloc&) {
    const FatalStop stop{Failure::kOutOfMemory, {}, {}};
    ShowStopNotice(*run, stop.failure);
    WriteStopDiagnostic(*run, stop);
    AbandonFiles(*run, stop.failure);
    stopped = true;
  }
  int status = stopped ? 1 : run->outcome.partial ? 3 : 0;
  if (recorder && !recorder->Finish(*run, invocation.depfile, invocation.depTargets, stopped)) {
    status = 1;
  }
  if (run->options.verbose) WriteSummary(*run, stopped);
  return WithConsoleChecked(*run, status);
}

// What the command line asks for besides a run.
int CarryOutRequest(Platform& platform, const Invocation& invocation) {
  switch (invocation.request) {
    case Invocation::Request::kUsageError:
      ShowUsageError(platform, invocation.error);
      return 2;
    case Invocation::Request::kHelp:
      platform.console.Write(HelpText());
      return 0;
    case Invocation::Request::kVersion:
      platform.console.Write(VersionText("vek"));
      return 0;
    case Invocation::Request::kCheck:
      return RunCheck(platform, CommandFileName(invocation.commandFile));
    case Invocation::Request::kRun:
      break;
  }
  return 0;
}

}  // namespace

int RunVek(Platform& platform, std::span<const std::string_view> args) {
  const Invocation invocation = ParseCommandLine(args);
  if (invocation.request == Invocation::Request::kRun) return CarryOutRun(platform, invocation);
  const int status = CarryOutRequest(platform, invocation);
  if (platform.console.Flush()) return status;
  WriteProgramDiagnostic(platform.console, kConsoleLost);
  return 1;
}

int RunVek(Platform& platform, std::string_view commandLine) {
  // The arguments are views into these strings, so words has to live until the call returns.
  const std::vector<std::string> words = SplitCommandLine(commandLine, SIZE_MAX);
  const std::vector<std::string_view> args(words.begin(), words.end());
  return RunVek(platform, std::span<const std::string_view>(args));
}

}  // namespace vek
