#include "instructions/report/report.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "base/items.h"
#include "base/text.h"
#include "run/diagnostics.h"
#include "run/names.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/records.h"

namespace vek {

namespace {

constexpr std::string_view kBadSource = " Bad source file request...";
constexpr size_t kLargestWindow = 58;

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

void ReadAt(File& file, std::string_view name, uint64_t position, std::span<uint8_t> out) {
  size_t got = 0;
  Require(file.ReadAt(position, out, &got), name);
  // Bytes past the end of the file read as 0.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), uint8_t{0});
}

std::string UnreadableSourceCause(uint64_t length, uint16_t chainStart) {
  if (length < kMinimumSourceLength) {
    return "not a scenery file (" + std::to_string(length) + " bytes, too short)";
  }
  if (length > kMaximumFileLength) return "not a scenery file (larger than 65535 bytes)";
  return "not a scenery file (its first chain starts at " + std::to_string(chainStart) +
         ", inside the header)";
}

void OpenSourceFile(Run& run) {
  const std::string& name = run.files.inputName;
  run.console.Line(" Attempting to open " + name + " ( input file)");
  std::unique_ptr<File> file;
  FileError error = run.platform.files.Open(name, OpenMode::kRead, &file);
  if (error == FileError::kFileNotFound) StopWithMessage(run, kBadSource, name, "no such file");
  Require(error, name, "no input file was named");
  uint64_t length = 0;
  Require(file->Length(&length), name);
  std::array<uint8_t, 2> chainOne{};
  ReadAt(*file, name, ChainOffsetField(1), chainOne);
  const uint16_t chainStart = ReadUnsignedWord(chainOne, 0);
  if (!IsReadableSource(length, chainStart)) {
    StopWithMessage(run, kBadSource, name, UnreadableSourceCause(length, chainStart));
  }
  run.open.source = std::move(file);
  run.open.sourceLength = length;
}

[[noreturn]] void StopCorrupt(Run& run, uint8_t code, uint32_t position) {
  const std::string message = CorruptFileMessage(code, position);
  StopWithMessage(run, message, run.files.inputName, TrimBlanks(message));
}

void ReadHeader(Run& run) {
  File& source = *run.open.source;
  std::array<uint8_t, 34> header{};
  ReadAt(source, run.files.inputName, 0, header);
  SceneryCentre& c = run.centre;
  c.eastBytes.emplace();
  c.northBytes.emplace();
  std::copy_n(header.begin() + kCentreEastOffset, 4, c.eastBytes->begin());
  std::copy_n(header.begin() + kCentreNorthOffset, 4, c.northBytes->begin());
  c.east = DecodeCoordinate(*c.eastBytes);
  c.north = DecodeCoordinate(*c.northBytes);
  for (TextChannel* out : {&run.console, &run.report}) {
    out->Picture(" East  center: ", c.east, " ").End();
    out->Picture(" North center: ", c.north, " ").End();
  }
  run.report.End().End();
  ElementStore& store = run.store;
  store.sizeWord = ReadUnsignedWord(header, kSizeWordOffset);
  for (int cls = 1; cls <= kClassCount; ++cls) {
    store.Class(cls).chainStart = ReadUnsignedWord(header, ChainOffsetField(cls));
  }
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
    if (cls == kNavaidClass) out.Text("    ").Text(FrequencyDisplay(window[31], window[32]));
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

int WalkChain(Run& run, int cls) {
  ElementStore& store = run.store;
  ClassInfo& info = store.Class(cls);
  const ClassLayout& layout = kClassLayouts[static_cast<size_t>(cls)];
  std::array<uint8_t, kLargestWindow> buffer{};
  std::span<uint8_t> window(buffer.data(), layout.window);
  info.count = 0;
  uint32_t position = info.chainStart;
  for (;;) {
    ReadAt(*run.open.source, run.files.inputName, position, window);
    info.cursor = position;
    RecordStep step = ClassifyRecord(window, position, run.open.sourceLength);
    if (step.kind == RecordKind::kChainEnd) break;
    if (step.kind == RecordKind::kCorrupt) StopCorrupt(run, step.code, position);
    int32_t length = step.length;
    ElementView view = DescribeElement(cls, window);
    ElementEntry entry;
    entry.start = position;
    entry.end = position + static_cast<uint32_t>(length) - 1;
    entry.length = static_cast<uint16_t>(length);
    entry.range = view.range;
    entry.color = view.color;
    int number = store.IndexElement(cls, entry);
    WriteElementLine(run, cls, number, entry, window, view);
    position += static_cast<uint32_t>(length);
  }
  run.console.Text(" # of ").Text(info.label).Text(": ").Int(info.count).End();
  run.report.Line(" -----------------");
  run.report.Text(" Object class: ").Text(info.label).Text(" total: ").Int(info.count).End();
  run.report.End();
  return info.count;
}

void CopyHeader(Run& run) {
  ElementStore& store = run.store;
  store.headerBlock.resize(store.Class(1).chainStart);
  ReadAt(*run.open.source, run.files.inputName, 0, store.headerBlock);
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
  OpenSourceFile(run);
  run.console.Line(" Source  file: " + f.inputName);
  run.report.Line(" Source  file: " + f.inputName);
  run.console.Line(" Created file: " + f.outputName);
  run.report.Line(" Created file: " + f.outputName).End();

  run.store.Attach(run.open.source.get(), run.open.temporary.get(), f.inputName, f.temporaryName);
  ReadHeader(run);
  int total = 0;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    StopIfInterrupted(run.platform.console);
    total += WalkChain(run, cls);
  }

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
