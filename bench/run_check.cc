/*
 * Carries one benchmark run out against in-memory files and turns what it did into counts and an
 * argument line for the floor program. CheckRun fills a memory file system through AddRunFiles,
 * then puts a recording layer between it and the run. That layer passes calls on and keeps one
 * usage record per file name, shared with the file objects it hands out. When the run has ended,
 * CheckRun checks the created file and the report first, and then reads the records in the order
 * the names were first opened.
 */
#include "run_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/fatal.h"
#include "driver/loop.h"
#include "driver/startup.h"
#include "run/run.h"
#include "scenery/layout.h"
#include "testkit/command_file.h"

namespace vek::bench {

namespace {

// Workload names may hold backslashes between directories, while the floor program passes its
// arguments to POSIX open as they stand.
std::string Slashed(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// What a run did with one file.
struct FileUse {
  bool existedBefore = false;
  bool opened = false;  // for writing
  uint64_t extent = 0;  // one past the last byte written
  uint64_t writes = 0;
  uint64_t reads = 0;
};

// Holds a reference into the file system's map of records. Map entries stay in place when others
// are added, so the reference lasts as long as the recording file system, which must outlive its
// files.
class RecordingFile : public File {
 public:
  RecordingFile(std::unique_ptr<File> inner, FileUse& use) : inner_(std::move(inner)), use_(use) {}
  FileError Length(uint64_t* length) override { return inner_->Length(length); }
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    ++use_.reads;
    return inner_->ReadAt(position, out, got);
  }
  FileError WriteAt(uint64_t position, std::span<const uint8_t> data) override {
    ++use_.writes;
    // The largest end reached counts, not the sum: 10 bytes at 0 and then 4 bytes at 2 leave an
    // extent of 10.
    use_.extent = std::max<uint64_t>(use_.extent, position + data.size());
    return inner_->WriteAt(position, data);
  }
  bool TryLockExclusive() override { return inner_->TryLockExclusive(); }
  FileError Close() override { return inner_->Close(); }
  std::optional<FileIdentity> Identity() const override { return inner_->Identity(); }
  void InheritAccess(const FileAccess& access) override { inner_->InheritAccess(access); }

 private:
  std::unique_ptr<File> inner_;
  FileUse& use_;
};

// Passes every operation to the memory file system and notes what each file saw.
class RecordingFileSystem : public FileSystem {
 public:
  explicit RecordingFileSystem(MemoryFileSystem& inner) : inner_(inner) {}

  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override {
    const std::string key = Slashed(name);
    // Opening a name again finds the same record, so reads and extents add up over all its opens
    // and the name enters the order once.
    auto [it, fresh] = uses.try_emplace(key);
    if (fresh) {
      // Asked before the open below, since opening for writing may itself create the file.
      it->second.existedBefore = inner_.Exists(name);
      order.push_back(key);
    }
    std::unique_ptr<File> inner;
    FileError error = inner_.Open(name, mode, &inner);
    if (error != FileError::kNone) return error;
    if (mode != OpenMode::kRead) it->second.opened = true;
    *file = std::make_unique<RecordingFile>(std::move(inner), it->second);
    return FileError::kNone;
  }
  // The record stays after a removal, so the extent of a removed temporary file can still be
  // reported.
  FileError Remove(std::string_view name) override { return inner_.Remove(name); }
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override {
    return inner_.Clear(name, removed);
  }
  bool SameFile(std::string_view a, std::string_view b) override { return inner_.SameFile(a, b); }
  EntryKind Lookup(std::string_view name) override { return inner_.Lookup(name); }
  std::string ResolvedName(std::string_view name) override { return inner_.ResolvedName(name); }
  std::string WorkingDirectory() override { return inner_.WorkingDirectory(); }

  std::map<std::string, FileUse> uses;  // by the name the run gave, "/" between directories
  std::vector<std::string> order;       // in the order first opened

 private:
  MemoryFileSystem& inner_;
};

size_t CountOf(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

Workload MakeWorkload() {
  Workload w;
  for (int tag : kSizeTags) w.sceneries.push_back(MakeScenery(tag));
  w.inputs = InputFiles();
  w.runs = BenchRuns();
  return w;
}

void AddRunFiles(MemoryFileSystem& fs, const Workload& workload, const BenchRun& run) {
  fs.AddDirectory(kTransferDirectory);
  for (const Scenery& s : workload.sceneries) {
    // The run gets just the scenery of its own size, but the input files of the whole workload.
    if (s.tag == run.tag) fs.AddFile(s.name, s.bytes);
  }
  for (const InputFile& f : workload.inputs) fs.AddFile(f.name, f.bytes);
  fs.AddFile(run.name + ".DAT", testing::CommandFile(run.items));
}

RunCheck CheckRun(const Workload& workload, const BenchRun& run) {
  MemoryFileSystem memory;
  AddRunFiles(memory, workload, run);
  RecordingFileSystem files(memory);
  ScriptedConsole console;
  Platform platform{console, files};
  // The steps of RunVek, so that the store can say how many bodies the run stored.
  auto state = std::make_unique<Run>(platform);
  int status = 0;
  // A fatal stop unwinds to here as an exception and becomes status 1; a refused command line
  // gives 2. Both end in the throw below.
  try {
    if (!TakeCommandLine(*state, run.name)) {
      status = 2;
    } else {
      StartUp(*state);
      RunInstructionLoop(*state);
    }
  } catch (const FatalStop&) {
    status = 1;
  }
  if (status != 0) {
    const std::string& out = console.output;
    // Keeps the last 600 characters, where the reason for a stop is likeliest: 1000 characters of
    // output are cut from position 400.
    throw std::runtime_error(run.name + " ended with status " + std::to_string(status) + ":\n" +
                             out.substr(out.size() > 600 ? out.size() - 600 : 0));
  }
  RunCheck result;
  const std::string created = run.name + ".SCN";
  if (!memory.Exists(created)) throw std::runtime_error(run.name + ": no created file");
  result.created = memory.FileBytes(created).size();
  if (result.created > kMaximumFileLength) {
    throw std::runtime_error(run.name + ": created file of " + std::to_string(result.created) +
                             " bytes");
  }
  const std::string report = memory.FileText(run.name + ".RPT");
  result.skips = CountOf(report, "Instruction skipped");
  // Skipped instructions are merely counted, but a single value error rejects the run.
  if (CountOf(report, "Error:") != 0) throw std::runtime_error(run.name + ": value error lines");

  // The floor's arguments: the bytes each file received, the files read besides the command
  // file and the source (import and library files), and the export files written.
  const std::string commands = run.name + ".DAT";
  std::string source, temporary = "vek.xxx", steps;
  uint64_t temporaryBytes = 0, reportBytes = 0;
  for (const Scenery& s : workload.sceneries) {
    if (s.tag == run.tag) source = s.name;
  }
  for (const std::string& name : files.order) {
    const FileUse& use = files.uses.at(name);
    // Compares the last seven characters, so a directory before the name is accepted; the length
    // test keeps the subtraction from wrapping.
    const bool isTemporary = name.size() >= 7 && name.compare(name.size() - 7, 7, "vek.xxx") == 0;
    if (isTemporary) {
      result.bodies = state->store.rowsInUse();
      temporary = name;
      temporaryBytes = use.extent;
    } else if (name == run.name + ".RPT") {
      reportBytes = use.extent;
    } else if (name == commands || name == source || name == created) {
      // The floor's fixed arguments.
    } else if (use.opened) {
      steps += " -x " + name + " " + std::to_string(use.extent);
      // The read follows the write so that the floor finds the file: 300 bytes written and read
      // back give "-x NAME 300 -r NAME".
      if (use.reads > 0) steps += " -r " + name;
    } else if (use.reads > 0 && use.existedBefore) {
      // The floor exits on a file it cannot open, so one that was absent at its first open is not
      // listed.
      steps += " -r " + name;
    }
  }
  // This is the positional order the floor's main expects, with the optional steps last. Steps
  // bring their own leading space, so an empty list adds nothing.
  result.floorArguments =
      commands + " " + source + " " + temporary + " " + std::to_string(temporaryBytes) + " " +
      run.name + ".RPT " + std::to_string(reportBytes) + " " + created + " " +
      std::to_string(result.created) + " " + std::to_string(console.output.size()) + steps;

  if (run.unit == "elements") {
    for (const Scenery& s : workload.sceneries) {
      if (s.tag == run.tag) result.count = s.elements;
    }
  } else if (run.unit == "bodies") {
    result.count = result.bodies;
  } else {
    // Searches or export files: one per instruction.
    const std::string keyword = run.unit == "searches" ? "guils" : "export";
    // Whole items are compared, so the items guils, 12, guils count as 2.
    result.count = static_cast<int>(std::count(run.items.begin(), run.items.end(), keyword));
  }
  return result;
}

}  // namespace vek::bench
