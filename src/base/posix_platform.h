// The console and file system of a POSIX system.
#pragma once

#include <csignal>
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
  bool InputIsTerminal() override { return inputIsTerminal_; }
  std::optional<std::string> ReadLine() override;
  bool Interrupted() override { return interrupt_ != nullptr && *interrupt_ != 0; }
  bool Flush() override;
  // The flag a signal handler sets when the run is to end.
  void WatchInterrupts(const volatile std::sig_atomic_t* flag) { interrupt_ = flag; }

 private:
  bool WaitForInput();

  std::string buffer_;
  bool outputIsTerminal_;
  bool inputIsTerminal_;
  bool lost_ = false;  // a write failed: the rest is dropped
  const volatile std::sig_atomic_t* interrupt_ = nullptr;
};

class PosixFileSystem : public FileSystem {
 public:
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override;
  FileError Remove(std::string_view name) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  EntryKind Lookup(std::string_view name) override;
  FileError ReplaceWhole(std::string_view name, std::span<const uint8_t> data) override;
};

// The path a name stands for: "\" separates directories, and a component that does not exist
// as written matches the one existing entry that equals it regardless of case.
std::string ResolvePath(std::string_view name);

}  // namespace vek
