#include "instructions/report/save.h"

#include <cctype>

#include "base/fatal.h"
#include "run/diagnostics.h"
#include "run/names.h"
#include "run/screen.h"

namespace vek {

namespace {

// Unchanged bodies that follow each other in the source are read back a stretch at a time, small
// enough to stay inside the source's read buffer.
constexpr size_t kSaveReadLimit = 4096;

void WriteCreatedFile(Run& run, BufferedFileSink& out) {
  ElementStore& store = run.store;
  out.Put(store.headerBlock.data(), store.headerBlock.size());
  for (int cls = 1; cls <= kClassCount; ++cls) {
    StopIfInterrupted(run.platform.console);
    const int count = store.Count(cls);
    for (int n = 1; n <= count;) {
      n += store.GetElements(cls, n, count, kSaveReadLimit, run.scratch);
      out.Put(run.scratch.data(), run.scratch.size());
    }
    out.Put(&kTerminator, 1);
  }
  out.Close();
}

}  // namespace

void RunSave(Run& run) {
  RequireReport(run);
  if (run.store.deletionsPending) {
    static constexpr std::string_view kQuestion =
        " You are about to delete some elements.  Proceed? (Y/N)";
    Bell(run);
    run.console.End().End();
    bool confirmed = true;
    if (run.options.yes) {
      // Shown as if typed, so that the console reads the same as an answered run.
      run.console.Text(kQuestion).Text("y").End();
    } else {
      const std::string answer = AskLine(run, kQuestion);
      confirmed = answer == "y" || answer == "Y";
    }
    if (!confirmed) {
      static constexpr std::string_view kAborted = " SAVE aborted by user";
      run.report.Line(kAborted);
      run.console.Line(kAborted);
      run.outcome.partial = true;
      run.outcome.saveDeclined = true;
      WriteDiagnostic(run, kSaveNotConfirmed);
      return;
    }
  }
  // An "output" after the report may name a file the run still reads or writes.
  StopAtClash(run, CreatedNameClash(run.platform.files, run.files));
  const std::string& name = run.files.outputName;
  run.console.Line(" Attempting to open " + name + " (output file)");
  std::unique_ptr<File> file;
  run.outcome.saved = false;
  Require(run.platform.files.Open(name, OpenMode::kWhole, &file), name, "no output file was named");
  const FileSettings& f = run.files;
  if (f.clearedAccess && name == f.clearedName) file->InheritAccess(*f.clearedAccess);
  BufferedFileSink out(std::move(file), name);
  try {
    WriteCreatedFile(run, out);
    run.outcome.saved = true;
    run.outcome.createdName = name;
    run.outcome.createdSize = out.written();
  } catch (...) {
    // Nothing unfinished takes the name, and no earlier save passes for this one.
    out.Discard();
    (void)run.platform.files.Remove(name);
    throw;
  }
}

}  // namespace vek
