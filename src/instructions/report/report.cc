#include "instructions/report/report.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/fatal.h"
#include "base/span_file.h"
#include "base/text.h"
#include "run/diagnostics.h"
#include "run/names.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"
#include "scenery/records.h"
#include "scenery/walk.h"

namespace vek {

namespace {

// Why the temporary file, opened and locked, cannot be this run's; empty when it can.
std::string RefusedTemporaryFile(const Run& run, const File& temporary) {
  const std::optional<FileIdentity> file = temporary.Identity();
  if (!file) return {};
  // The run's bodies would change the file under its other name.
  if (file->links > 1) {
    return "has more than one name (a hard link), so it cannot be the run's own temporary file";
  }
  const std::optional<FileIdentity>& command = run.command.commandFile;
  if (command && file->SameFileAs(*command)) {
    return "the same file as the command file " + run.command.commandFileOnDisk;
  }
  return {};
}

// The temporary file is locked before the report file is touched, so that a run blocked by
// another one in the same output directory changes no file; the console shows the two files in
// their usual order.
void OpenReportAndTemporaryFiles(Run& run) {
  FileSettings& f = run.files;
  FileSystem& files = run.platform.files;
  const std::string reportLine = " Attempting to open " + f.reportName + " (report file)";
  std::string name = TemporaryName(f.outputDirectory);
  const std::string temporaryLine = " Attempting to open " + name + " (temporary file)";
  // The command file reached under the report's name loses that name before the report is made
  // there, so it is never emptied; a bind mount, whose name cannot be removed, stops the run.
  const bool reportIsCommandFile =
      !f.reportName.empty() && files.SameFile(f.reportName, run.command.commandFileName);
  std::unique_ptr<File> temporary;
  const FileError opened = files.Open(name, OpenMode::kUpdate, &temporary);
  std::string refused;
  if (opened == FileError::kNone) {
    // Two runs sharing an output directory would mix their bodies in one temporary file.
    refused = temporary->TryLockExclusive() ? RefusedTemporaryFile(run, *temporary)
                                            : "another run holds this directory's temporary file";
  }
  if (opened != FileError::kNone || !refused.empty()) {
    temporary.reset();
    run.console.Line(reportLine);
    run.console.Line(temporaryLine);
    if (!refused.empty()) Fail(Failure::kAccessError, name, refused);
    Require(opened, name);
  }
  run.console.Line(reportLine);
  FileError error = reportIsCommandFile ? files.Remove(f.reportName) : FileError::kNone;
  std::unique_ptr<File> report;
  if (error == FileError::kNone) error = files.Open(f.reportName, OpenMode::kReplace, &report);
  if (error != FileError::kNone) {
    // Nothing was written to it yet: the run leaves no temporary file of its own behind.
    (void)files.Remove(name);
    temporary->Discard();
    if (reportIsCommandFile) {
      Fail(FailureFor(error), f.reportName,
           "the same file as the command file " + run.command.commandFileOnDisk);
    }
    Require(error, f.reportName, "no input file was named, and it names the report file");
  }
  run.open.reportFile = report->Identity();
  run.open.report = std::make_unique<BufferedFileSink>(std::move(report), f.reportName);
  run.report.Attach(run.open.report.get());
  run.console.Line(temporaryLine);
  run.open.temporary = std::move(temporary);
  run.files.temporaryName = name;
}

// Removed without being emptied first, so that another name of the file keeps its bytes and a
// kill leaves the old file or none; the file save makes under the name gets its access.
void ClearCreatedFile(Run& run) {
  FileSettings& f = run.files;
  run.console.Line(" Attempting to open " + f.outputName + " (output file)");
  Require(run.platform.files.Clear(f.outputName, &f.clearedAccess), f.outputName,
          "no output file was named");
  f.clearedName = f.outputName;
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
  // Read whole now (a scenery holds at most 65,535 bytes; the header check refuses a longer
  // file), so that whatever changes the file later, the run and its created file go by what the
  // report read.
  uint64_t length = 0;
  Require(file->Length(&length), name);
  if (length <= kMaximumFileLength) {
    const size_t size = static_cast<size_t>(length);
    run.open.sourceData = std::make_unique_for_overwrite<uint8_t[]>(size);
    size_t got = 0;
    Require(file->ReadAt(0, {run.open.sourceData.get(), size}, &got), name);
    run.open.sourceBytes = {run.open.sourceData.get(), got};
    (void)file->Close();
    file = std::make_unique<SpanFile>(run.open.sourceBytes);
  }
  SceneryHeader header;
  if (SceneryDamage damage = ReadSceneryHeader(*file, header)) StopDamaged(run, damage);
  run.open.source = std::move(file);
  run.open.sourceLength = header.fileLength;
  return header;
}

// Gives both centre coordinates a value, which ResetParameters later copies into an empty
// position, and sets the chain starts. CopyHeader takes the chain start of class 1 as the header's
// length, so it depends on this step.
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

// Composed in place in the report file's buffer: the report's bulk, a line or two per element.
void WriteElementLine(Run& run, int cls, int number, const ElementEntry& entry,
                      std::span<const uint8_t> window, const ElementView& view) {
  if (view.altered) {
    auto line = ComposedLine<6>(run.report).Int("", number).Int("  **R:", entry.range);
    if (cls != kNavaidClass && cls != kGateClass) return line.End();
    auto placed = line.Picture(" N:", view.northSteps).Picture(" E:", view.eastSteps);
    if (cls != kNavaidClass) return placed.End();
    return placed.Text("    ")
        .Text(FrequencyDisplay(window[kRadioFrequencyOffset], window[kRadioFrequencyOffset + 1]))
        .End();
  }
  auto line = ComposedLine<12>(run.report)
                  .Int("", number)
                  .Int("    R:", entry.range)
                  .Picture(" N:", view.northSteps)
                  .Picture(" E:", view.eastSteps);
  auto coloured = entry.color != -1 ? line.Int(" Color:", entry.color) : line.Skip();
  if (!run.diagnoseFlag) return coloured.End();
  // Record byte 0 of an element is its start code, 62; the altered flag, 0 on this line, as a
  // number between the slashes.
  static_assert(kRecordStart == 62);
  coloured.NewLine()
      .Text(" Checkout: 62 /")
      .Int("", view.type)
      .Int("/", window[kMarkerOffset])
      .Form("/ 0 /", [start = entry.start](char* at) { return PutPageOffsetForm(start, at); })
      .Hex(" (", entry.start)
      .Text(")")
      .End();
}

// Indexes each element and writes its report line; after each chain, its totals.
class ReportWalk final : public ChainVisitor {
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

  // The class total printed here is the store's count, while the walk's own count goes into the
  // grand total.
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

// The header is whatever lies before the first chain: a chain start of 200 for class 1 copies
// bytes 0 to 199.
void CopyHeader(Run& run) {
  ElementStore& store = run.store;
  store.headerBlock.resize(store.Class(1).chainStart);
  Require(ReadZeroFilled(*run.open.source, 0, store.headerBlock), run.files.inputName);
}

}  // namespace

void RunReport(Run& run) {
  FileSettings& f = run.files;
  StopAtClash(run, ReportNameClash(run.platform.files, f));
  OpenReportAndTemporaryFiles(run);
  run.report.Line(kBanner).End().Line("    This file: " + run.files.reportName);

  f.inputName = f.inputDirectory + f.inputName;
  f.outputName = f.outputDirectory + f.outputName;
  StopAtClash(run, CreatedNameClash(run.platform.files, f));
  StopAtClash(run, SourceNameClash(run.platform.files, f));
  ClearCreatedFile(run);
  const SceneryHeader header = OpenSourceFile(run);
  run.console.Line(" Source  file: " + f.inputName);
  run.report.Line(" Source  file: " + f.inputName);
  run.console.Line(" Created file: " + f.outputName);
  run.report.Line(" Created file: " + f.outputName).End();

  run.store.Attach(run.open.sourceBytes, run.open.temporary.get(), f.temporaryName);
  ReadHeader(run, header);
  ReportWalk walk(run);
  StopIfInterrupted(run.platform.console);
  // The source is in memory once its header passed: a scenery holds at most 65,535 bytes.
  if (SceneryDamage damage = WalkChains(run.open.sourceBytes, header, walk)) {
    StopDamaged(run, damage);
  }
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
  if (run.command.reportOpen) {
    static constexpr std::string_view kSkip = "  Instruction skipped (report already done)";
    run.console.Line(kSkip);
    run.report.Line(kSkip);
    NoteSkip(run, "report already done (instruction skipped)");
    return;
  }
  run.command.reportOpen = true;
  RunReport(run);
  ResetParameters(run.parameters, run.centre);
}

// Element lines read the flag as they are written, so the instruction must come before the report
// to add checkout lines to it.
void DiagnoseInstruction(Run& run) { run.diagnoseFlag = true; }

}  // namespace vek
