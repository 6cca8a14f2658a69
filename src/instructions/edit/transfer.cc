/*
 * Empties an element, writes one element's bytes to a file, or appends a file's bytes as a new
 * element. All argument items are taken before the checks, and a refusal leaves the store
 * unchanged. Delete and import work in run.body, while export writes straight from the bytes the
 * store hands out.
 */
#include "instructions/edit/transfer.h"

#include <memory>
#include <string>

#include "base/fatal.h"
#include "instructions/edit/checks.h"
#include "run/args.h"
#include "run/names.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/records.h"

namespace vek {

void DeleteInstruction(Run& run) {
  const int cls = NextInteger(run);
  const int number = NextInteger(run);
  if (CheckElementExists(run, cls, number) || CheckClassExists(run, cls)) return;
  ElementStore& store = run.store;
  store.GetElement(cls, number, run.body);
  // The length read just before is passed negated, so a 20-byte body gives -20; run.body must hold
  // the element by then.
  store.StoreElement(cls, number, {}, -static_cast<int32_t>(run.body.size()));
  store.deletionsPending = true;
}

void ExportInstruction(Run& run) {
  const std::string name = NextItem(run);
  const int cls = NextInteger(run);
  const int number = NextInteger(run);
  if (CheckClassExists(run, cls) || CheckElementExists(run, cls, number)) return;
  ShowAttemptingToOpen(run, name, " (Export file)");
  StopAtClash(run, ExportNameClash(run.platform.files, run.files, name));
  const std::span<const uint8_t> body = run.store.ElementBytes(cls, number);
  std::unique_ptr<File> file;
  Require(run.platform.files.Open(name, OpenMode::kWhole, &file), name, "no export file was named");
  // An empty body skips the write and goes straight to Close, whose own error still counts as a
  // failed export.
  FileError error = body.empty() ? FileError::kNone : file->WriteAt(0, body);
  if (error == FileError::kNone) {
    error = file->Close();
  } else {
    file->Discard();
  }
  file.reset();
  if (error != FileError::kNone) {
    // A part of an element must not pass for a whole one.
    (void)run.platform.files.Remove(name);
    Require(error, name);
  }
}

void ImportInstruction(Run& run) {
  const std::string name = NextItem(run);
  const int cls = NextInteger(run);
  if (CheckClassExists(run, cls)) return;
  RequireReport(run);
  ShowAttemptingToOpen(run, name, " (Export file)");
  std::unique_ptr<File> file;
  Require(run.platform.files.Open(name, OpenMode::kRead, &file), name, "no import file was named");
  CheckReadFile(run, *file, name);
  uint64_t length = 0;
  Require(file->Length(&length), name);
  // Tested before the resize, so the file's length cannot size the body beyond the limit.
  if (length > kMaxBodyLength) {
    StopWithMessage(run, "Import file (" + name + ") is too large for an element, please check");
  }
  Body& body = run.body;
  body.resize(static_cast<size_t>(length));
  size_t got = 0;
  // A short read counts as a failure even without an error; a file of no bytes skips the read.
  if (!body.empty() && (file->ReadAt(0, body, &got) != FileError::kNone || got != body.size())) {
    Fail(Failure::kFileNotFound, name, "cannot be read");
  }
  (void)file->Close();
  file.reset();

  const int16_t range = run.parameters.range;
  // A range of 0 or more overwrites the word at kRangeOffset, so the body must reach two bytes
  // past it. A negative range keeps the one in the file.
  if (range >= 0 && CheckBodyLength(run, body, kRangeOffset + 2, cls, 0)) return;
  if (!IsStorableBody(body)) {
    StopWithMessage(run, "Import file (" + name + ") holds no element record, please check");
  }
  if (range >= 0) WriteWord(body, kRangeOffset, range);
  const int number = run.store.AppendElement(cls, body);
  run.report.Text(" Imported: ").Text(name).Text(" as element type").Int(cls);
  run.report.Text("  #").Int(number).End();
  ResetParameters(run.parameters, run.centre);
}

}  // namespace vek
