// The console and file system of a POSIX system, behind the seam of platform.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/platform.h"

namespace vek {

class PosixConsole : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  void Write(std::string_view text) override;
  void WriteError(std::string_view line) override;
  bool OutputIsTerminal() override { return outputIsTerminal_; }
  bool InputIsTerminal() override;
  std::optional<std::string> ReadLine() override;
  size_t ReadBytes(std::span<char> out) override;
  bool InputWaiting() override;
  bool Interrupted() override;
  bool Flush() override;

 private:
  bool WaitForInput();
  // Writes the bytes to standard output, unless an earlier write failed.
  void WriteOut(std::string_view bytes);

  std::unique_ptr<char[]> buffer_;
  size_t fill_ = 0;
  bool outputIsTerminal_;
  std::optional<bool> inputIsTerminal_;
  bool lost_ = false;  // a write failed: the rest is dropped
};

class NameCache;

// Names are looked at once: what a name resolved to, what a resolved path stands for, the entries
// of each directory scanned for another spelling and the bytes of small files read are remembered
// until the run itself creates, removes or renames an entry that could change them, or until
// ForgetNames. Changes made by other processes meanwhile are not seen.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override;
  FileError Remove(std::string_view name) override;
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  EntryKind Lookup(std::string_view name) override;
  std::vector<DirectoryEntry> List(std::string_view directory) override;
  // ResolvePath through what this file system remembers.
  std::string ResolvedName(std::string_view name) override;
  std::string WorkingDirectory() override;
  void ForgetNames() override;

 private:
  FileError OpenForReading(std::string_view name, std::unique_ptr<File>* file);

  // Shared with the files it opens, which rename their temporary file when closed or look at
  // the name of the file they locked.
  std::shared_ptr<NameCache> names_;
  std::optional<std::string> workingDirectory_;  // looked at once: VEK never changes it
};

// How a program of VEK meets signals. SIGINT, SIGTERM and SIGHUP are only recorded, with reads
// not restarted, so that the program ends at a point of its own choosing and removes what it has
// not finished; SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file that cannot grow
// is a failed write like any other.
void HandleSignals();
// The signal recorded since, or 0.
int RecordedSignal();
// Ends the process by the recorded signal, so that a calling shell sees it (a loop over command
// files then stops too); returns at once when none was recorded.
void RaiseRecordedSignal();

// The path a name stands for: "\" separates directories, and a component that does not exist
// as written matches the one existing entry that equals it regardless of case.
std::string ResolvePath(std::string_view name);

}  // namespace vek
