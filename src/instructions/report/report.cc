#include "instructions/report/report.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "base/text.h"
#include "run/diagnostics.h"
#include "run/names.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/navaid.h"
#include "scenery/records.h"
#include "scenery/walk.h"

namespace vek {

namespace {

// The temporary file is locked before the report file is touched, so that a run blocked by
// another one in the same output directory changes no file; the console shows the two files in
// their usual order.
void OpenReportAndTemporaryFiles(Run& run) {
  FileSettings& f = run.files;
  FileSystem& files = run.platform.files;
  const std::string reportLine = " Attempting to open " + f.reportName + " (report file)";
  std::string name = f.outputDirectory + "vek.xxx";
  const std::string temporaryLine = " Attempting to open " + name + " (temporary file)";
  std::unique_ptr<File> temporary;
  const FileError opened = files.Open(name, OpenMode::kUpdate, &temporary);
  // Two runs sharing an output directory would mix their bodies in one temporary file.
  const bool blocked = opened == FileError::kNone && !temporary->TryLockExclusive();
  if (opened != FileError::kNone || blocked) {
    temporary.reset();
    run.console.Line(reportLine);
    run.console.Line(temporaryLine);
    if (blocked) {
      Fail(Failure::kAccessError, name, "another run holds this directory's temporary file");
    }
    Require(opened, name);
  }
  run.console.Line(reportLine);
  std::unique_ptr<File> report;
  if (FileError error = files.Open(f.reportName, OpenMode::kReplace, &report);
      error != FileError::kNone) {
    // Nothing was written to it yet: the run leaves no temporary file of its own behind.
    (void)files.Remove(name);
    temporary->Discard();
    Require(error, f.reportName, "no input file was named, and it names the report file");
  }
  run.open.report = std::make_unique<BufferedFileSink>(std::move(report), f.reportName);
  run.report.Attach(run.open.report.get());
  run.console.Line(temporaryLine);
  run.open.temporary = std::move(temporary);
  run.files.temporaryName = name;
}

void ClearCreatedFile(Run& run) {
  const std::string& name = run.files.outputName;
  run.console.Line(" Attempting to open " + name + " (output file)");
  std::unique_ptr<File> file;
  Require(run.platform.files.Open(name, OpenMode::kReplace, &file), name,
          "no output file was named");
  const FileError closed = file->Close();
  file.reset();
  // Removed even when the close failed, so that no emptied created file is left behind.
  const FileError removed = run.platform.files.Remove(name);
  Require(closed, name);
  Require(removed, name);
}

// The source's damage as the report tells it: a read error is its failure, a bad or corrupt
// file its message with the bell, a full class the table's limit.
[[noreturn]] void StopDamaged(Run& run, const SceneryDamage& damage) {
  const std::string& name = run.files.inputName;
  switch (damage.kind) {
    case SceneryDamage::Kind::kFileError:
      Require(damage.error, name);
      break;
    case SceneryDamage::Kind::kFullClass:
      Fail(Failure::kSubscriptOutOfRange, {}, DamageCause(damage));
    case SceneryDamage::Kind::kNone:
    case SceneryDamage::Kind::kBadSource:
    case SceneryDamage::Kind::kCorrupt:
      break;
  }
  StopWithMessage(run, DamageMessage(damage), name, DamageCause(damage));
}

SceneryHeader OpenSourceFile(Run& run) {
  const std::string& name = run.files.inputName;
  run.console.Line(" Attempting to open " + name + " ( input file)");
  std::unique_ptr<File> file;
  FileError error = run.platform.files.Open(name, OpenMode::kRead, &file);
  if (error == FileError::kFileNotFound) {
    StopWithMessage(run, kBadSourceMessage, name, "no such file");
  }
  Require(error, name, "no input file was named");
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(*file, header)) StopDamaged(run, damage);
  run.open.source = std::move(file);
  run.open.sourceLength = header.fileLength;
  return header;
}

void ReadHeader(Run& run, const SceneryHeader& header) {
  SceneryCentre& c = run.centre;
  c.eastBytes.emplace();
  c.northBytes.emplace();
  std::copy_n(header.eastBytes().begin(), 4, c.eastBytes->begin());
  std::copy_n(header.northBytes().begin(), 4, c.northBytes->begin());
  c.east = DecodeCoordinate(*c.eastBytes);
  c.north = DecodeCoordinate(*c.northBytes);
  for (TextChannel* out : {&run.console, &run.report}) {
    out->Picture(" East  center: ", c.east, " ").End();
    out->Picture(" North center: ", c.north, " ").End();
  }
  run.report.End().End();
  ElementStore& store = run.store;
  store.sizeWord = header.sizeWord();
  for (int cls = 1; cls <= kClassCount; ++cls) store.Class(cls).chainStart = header.chainStart(cls);
}

void WriteElementLine(Run& run, int cls, int number, const ElementEntry& entry,
                      std::span<const uint8_t> window, const ElementView& view) {
  TextChannel& out = run.report;
  out.Int(number).Text("  ");
  if (view.altered) {
    out.Text("**R:").Int(entry.range);
    if (cls == kNavaidClass || cls == kGateClass) {
      out.Picture(" N:", view.north, "").Picture(" E:", view.east, "");
    }
    if (cls == kNavaidClass) {
      out.Text("    ").Text(
          FrequencyDisplay(window[kRadioFrequencyOffset], window[kRadioFrequencyOffset + 1]));
    }
    out.End();
    return;
  }
  out.Text("  R:").Int(entry.range).Picture(" N:", view.north, "").Picture(" E:", view.east, "");
  if (entry.color != -1) out.Text(" Color:").Int(entry.color);
  out.End();
  if (run.diagnoseFlag) {
    out.Text(" Checkout:").Int(window[0]).Text("/").Int(view.type).Text("/");
    out.Int(window[kMarkerOffset]).Text("/").Int(0).Text("/");
    out.Real(PageOffset(entry.start)).Text(" (").Text(HexText(static_cast<int32_t>(entry.start)));
    out.Text(")").End();
  }
}

// Indexes each element and writes its report line; after each chain, its totals.
class ReportWalk : public ChainVisitor {
 public:
  explicit ReportWalk(Run& run) : run_(run) {}

  FileError Element(const WalkedRecord& record) override {
    ElementStore& store = run_.store;
    ElementView view = DescribeElement(record.cls, record.window);
    ElementEntry entry;
    entry.start = record.position;
    entry.end = record.position + static_cast<uint32_t>(record.length) - 1;
    entry.length = static_cast<uint16_t>(record.length);
    entry.range = view.range;
    entry.color = view.color;
    store.Class(record.cls).cursor = record.position;
    int number = store.IndexElement(record.cls, entry);
    WriteElementLine(run_, record.cls, number, entry, record.window, view);
    return FileError::kNone;
  }

  void ChainEnd(int cls, int count, uint32_t terminator) override {
    ClassInfo& info = run_.store.Class(cls);
    info.cursor = terminator;
    run_.console.Text(" # of ").Text(info.label).Text(": ").Int(info.count).End();
    run_.report.Line(" -----------------");
    run_.report.Text(" Object class: ").Text(info.label).Text(" total: ").Int(info.count).End();
    run_.report.End();
    total += count;
    // A signal is answered between chains.
    if (cls < kClassCount) StopIfInterrupted(run_.platform.console);
  }

  int total = 0;

 private:
  Run& run_;
};

void CopyHeader(Run& run) {
  ElementStore& store = run.store;
  store.headerBlock.resize(store.Class(1).chainStart);
  Require(ReadZeroFilled(*run.open.source, 0, store.headerBlock), run.files.inputName);
}

}  // namespace

void RunReport(Run& run) {
  FileSettings& f = run.files;
  // Replacing the report file must not destroy the source before it is read.
  if (!f.reportName.empty() &&
      run.platform.files.SameFile(f.reportName, f.inputDirectory + f.inputName)) {
    StopWithMessage(run, "Report file cannot be the same as input, please correct.");
  }
  OpenReportAndTemporaryFiles(run);
  run.report.Line(kBanner).End().Line("    This file: " + run.files.reportName);

  f.inputName = f.inputDirectory + f.inputName;
  f.outputName = f.outputDirectory + f.outputName;
  CheckCreatedFileName(run);
  // Bodies written to the temporary file would overwrite the source.
  if (run.platform.files.SameFile(f.inputName, f.temporaryName)) {
    StopWithMessage(run, "Input file cannot be the temporary file, please correct.");
  }
  ClearCreatedFile(run);
  const SceneryHeader header = OpenSourceFile(run);
  run.console.Line(" Source  file: " + f.inputName);
  run.report.Line(" Source  file: " + f.inputName);
  run.console.Line(" Created file: " + f.outputName);
  run.report.Line(" Created file: " + f.outputName).End();

  run.store.Attach(run.open.source.get(), run.open.temporary.get(), f.inputName, f.temporaryName);
  ReadHeader(run, header);
  ReportWalk walk(run);
  StopIfInterrupted(run.platform.console);
  if (SceneryDamage damage = WalkChains(*run.open.source, header, walk)) StopDamaged(run, damage);
  const int total = walk.total;

  static constexpr std::string_view kRule =
      "=====================================================================";
  run.console.Line(kRule);
  run.report.Line(kRule);
  run.console.Text("             Total:").Int(total).End();
  run.report.Text("                            Total:").Int(total).End().End();
  CopyHeader(run);
}

void ReportInstruction(Run& run) {
  if (run.reportDone) {
    static constexpr std::string_view kSkip = "  Instruction skipped (report already done)";
    run.console.Line(kSkip);
    run.report.Line(kSkip);
    NoteSkip(run, "report already done (instruction skipped)");
    return;
  }
  run.command.reportOpen = true;
  run.reportDone = true;
  RunReport(run);
  ResetParameters(run.parameters, run.centre);
}

void DiagnoseInstruction(Run& run) { run.diagnoseFlag = true; }

}  // namespace vek
