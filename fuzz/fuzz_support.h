// What every fuzz target checks after a whole run: VEK did what the command file said or stopped
// with a clear message and exit status 1, and it never wrote the source file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "driver/run_vek.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/memory_platform.h"

namespace vek {

// The fuzz targets, one in each *_fuzz.cc; each returns 0 when every promise held.
int FuzzCommandFile(const uint8_t* data, size_t size);
int FuzzNumberText(const uint8_t* data, size_t size);
int FuzzReportWalk(const uint8_t* data, size_t size);
int FuzzWholeRun(const uint8_t* data, size_t size);
int FuzzLibraryPlacement(const uint8_t* data, size_t size);
int FuzzImport(const uint8_t* data, size_t size);
int FuzzPosixReads(const uint8_t* data, size_t size);
int FuzzAssemble(const uint8_t* data, size_t size);
int FuzzMessageReader(const uint8_t* data, size_t size);  // built with vek-lsp only

}  // namespace vek

namespace vek::fuzz {

// The files, typed answers and command file JOBS.DAT of a whole-run input (run_fuzz.h); true
// when the input makes a file operation fail.
bool PrepareWholeRun(const uint8_t* data, size_t size, MemoryFileSystem& fs,
                     ScriptedConsole& console);

inline constexpr std::string_view kSourceName = "A.SCN";
inline constexpr std::string_view kCreatedName = "B.SCN";

// The items joined by CR LF and closed by END; an item holding a comma or a line end is quoted.
inline std::string CommandText(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    bool quote =
        item.find_first_of(",\r\n") != std::string::npos && item.find('"') == std::string::npos;
    text += quote ? "\"" + item + "\"" : item;
    text += "\r\n";
  }
  return text + "END\r\n";
}

// A scenery with an element of every class, a dotted line and an ILS, for targets whose input
// is not the scenery itself.
inline const std::vector<uint8_t>& SmallScenery() {
  static const std::vector<uint8_t> scenery =
      SceneryBuilder()
          .Centre(16400.0, 16500.0)
          .Ils("109.50", 16400.5, 16500.25, /*course*/ 270)
          .Polygon(/*colour*/ 3)
          .Polygon(7, 64, 40)
          .River(7)
          .Road()
          .Line(7, {{0, 0}, {100, 0}, {100, 60}}, {kDottedNext, kPlainNext, kLastPoint})
          .Line(9, {{0, 0}, {0, 40}}, {kDottedNext})
          .Runway()
          .Mountain()
          .Gate()
          .Building()
          .Build();
  return scenery;
}

// The number of records in chain cls of a scenery that the report reads whole.
inline int ElementCount(const std::vector<uint8_t>& scenery, int cls) {
  size_t position = ReadUnsignedWord(scenery, ChainOffsetField(cls));
  int count = 0;
  while (position < scenery.size() && scenery[position] == kRecordStart) {
    position += static_cast<size_t>(std::max<int16_t>(3, ReadSignedWord(scenery, position + 1)));
    ++count;
  }
  return count;
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Reports a broken promise; the fuzzer's entry point turns the 1 into a crash.
inline int Broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  return 1;
}

// True when a console line begins with one of the failure texts of a fatal stop.
inline bool HasStopNotice(std::string_view console) {
  static constexpr Failure kFailures[] = {Failure::kStop,
                                          Failure::kFileNotFound,
                                          Failure::kPathNotFound,
                                          Failure::kBadFileName,
                                          Failure::kAccessError,
                                          Failure::kDiskFull,
                                          Failure::kInputPastEnd,
                                          Failure::kSubscriptOutOfRange,
                                          Failure::kOverflow,
                                          Failure::kIllegalFunctionCall,
                                          Failure::kBadFileNameOrNumber,
                                          Failure::kInterrupted,
                                          Failure::kOutOfMemory};
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find("\r\n", start);
    if (end == std::string_view::npos) end = console.size();
    std::string_view line = console.substr(start, end - start);
    for (Failure failure : kFailures) {
      if (line.rfind(FailureText(failure), 0) == 0) return true;
    }
    start = end + 2;
  }
  return false;
}

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

// The source file's name as the report file gives it, in the line after the report file's own
// name, before any line that the command file could have put there; empty when the report did
// not get that far.
inline std::string ReportedSourceName(std::string_view report) {
  static constexpr std::string_view kSource = "\r\n Source  file: ";
  static constexpr std::string_view kCreated = "\r\n Created file: ";
  const size_t own = report.find("\r\n    This file: ");
  if (own == std::string_view::npos) return {};
  const size_t source = report.find(kSource, own + 1);
  if (source == std::string_view::npos) return {};
  const size_t from = source + kSource.size();
  const size_t created = report.find(kCreated, from);
  if (created == std::string_view::npos) return {};
  return std::string(report.substr(from, created - from));
}

// Bytes of every file, keyed by the name the file system keeps.
using Snapshot = std::vector<std::pair<std::string, MemoryFileSystem::Bytes>>;

inline Snapshot TakeSnapshot(const MemoryFileSystem& fs) {
  Snapshot snapshot;
  for (const std::string& name : fs.FileNames()) snapshot.emplace_back(name, fs.FileBytes(name));
  return snapshot;
}

// The entry a name stood for: "\" is "/", and a name that matches no entry exactly matches the
// one entry equal to it regardless of case.
inline const MemoryFileSystem::Bytes* Find(const Snapshot& snapshot, std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : c;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  const MemoryFileSystem::Bytes* match = nullptr;
  int matches = 0;
  for (const auto& [entry, bytes] : snapshot) {
    if (entry == name) return &bytes;
    if (Lower(entry) == Lower(name)) {
      match = &bytes;
      ++matches;
    }
  }
  return matches == 1 ? match : nullptr;
}

// Runs the command file JOBS.DAT of fs and checks what holds for every run: exit status 0, 1 or
// 3, a stop notice and a line on standard error after a stop, the source file untouched, and after
// a normal end no temporary file left that was not there before (unless the command file itself
// names one). Returns 0 when all holds; *exitStatus gets the exit status.
inline int RunAndCheck(MemoryFileSystem& fs, ScriptedConsole& console, int* exitStatus = nullptr) {
  const Snapshot before = TakeSnapshot(fs);
  const bool namesTemporary = Lower(fs.FileText("JOBS.DAT")).find("vek.xxx") != std::string::npos;
  Platform platform{console, fs};
  int status = RunVek(platform, "JOBS");
  if (exitStatus != nullptr) *exitStatus = status;
  // For reading a finding: VEK_FUZZ_SHOW=1 shows the command file, console and report.
  if (std::getenv("VEK_FUZZ_SHOW") != nullptr) {
    const std::string shown = "--- JOBS.DAT\n" + fs.FileText("JOBS.DAT") + "--- console\n" +
                              console.output + "--- JOBS.RPT\n" + fs.FileText("JOBS.RPT") +
                              "--- status " + std::to_string(status) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
  if (status != 0 && status != 1 && status != 3) return Broken("exit status other than 0, 1, 3");
  if (status == 1 && !HasStopNotice(console.output)) return Broken("stop without a stop notice");
  if (status == 1 && console.errors.rfind("vek: ") == std::string::npos) {
    return Broken("stop without a line on standard error");
  }
  std::string source = ReportedSourceName(fs.FileText("JOBS.RPT"));
  if (!source.empty()) {
    const MemoryFileSystem::Bytes* original = Find(before, source);
    if (original == nullptr) return Broken("the report read a source that did not exist");
    if (!fs.Exists(source) || fs.FileBytes(source) != *original) {
      return Broken("the source file was written");
    }
  }
  if (status != 1 && !namesTemporary) {
    for (const std::string& name : fs.FileNames()) {
      std::string lower = Lower(name);
      if (lower.size() >= 7 && lower.compare(lower.size() - 7, 7, "vek.xxx") == 0 &&
          Find(before, name) == nullptr) {
        return Broken("temporary file left after a normal end");
      }
    }
  }
  return 0;
}

}  // namespace vek::fuzz
