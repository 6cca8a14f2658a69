#include "instructions/report/save.h"

#include <cctype>

#include "base/fatal.h"
#include "run/diagnostics.h"
#include "run/names.h"
#include "run/screen.h"

namespace vek {

namespace {

constexpr size_t kCreatedFileBuffer = 16 * 1024;

// What is unchanged goes from the source's bytes as they lie, in one write where it joins up.
void WriteCreatedFile(Run& run, BufferedFileSink& out) {
  ElementStore& store = run.store;
  out.PutInPlace(store.HeaderBytes());
  for (int cls = 1; cls <= kClassCount; ++cls) {
    StopIfInterrupted(run.platform.console);
    const int count = store.Count(cls);
    for (int n = 1; n <= count;) {
      int taken = 0;
      out.PutInPlace(store.ElementStretch(cls, n, count, &taken));
      n += taken;
    }
    out.PutInPlace(store.TerminatorBytes(cls));
  }
  out.Close();
}

}  // namespace

void RunSave(Run& run) {
  RequireReport(run);
  // The bodies reach the temporary file before the run waits for an answer or makes a created
  // file, so that a full disk stops the run before either.
  run.store.WritePending();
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
  // What is copied of the created file (what the run changed, in short pieces) goes through a
  // small buffer: the rest is written from where it lies.
  BufferedFileSink out(std::move(file), name, kCreatedFileBuffer);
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
