// What every fuzz target checks after a whole run: VEK did what the command file said or stopped
// with a clear message and exit status 1, and it never wrote the source file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_vek.h"
#include "fuzz/fuzz_targets.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/command_file.h"
#include "testkit/memory_platform.h"
#include "testkit/run_outcome.h"

namespace vek::fuzz {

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

// The entry a name stood for: "\" is "/", and a name that matches no entry exactly matches the
// one entry equal to it regardless of case.
inline const MemoryFileSystem::Bytes* Find(const testing::Snapshot& snapshot, std::string name) {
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
  const testing::Snapshot before = testing::TakeSnapshot(fs);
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
  if (status == 1 && !testing::HasStopNotice(console.output))
    return Broken("stop without a stop notice");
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
