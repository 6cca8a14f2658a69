// An in-memory console and file system for driving whole runs in tests and fuzzers, with
// failures that can be injected into any file operation.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"

namespace vek {

class ScriptedConsole : public Console {
 public:
  void Write(std::string_view text) override {
    if (outputFails) {
      outputLost = true;
      return;
    }
    output += text;
  }
  void WriteError(std::string_view line) override {
    errors += line;
    errors += '\n';
  }
  bool OutputIsTerminal() override { return outputIsTerminal; }
  bool InputIsTerminal() override { return inputIsTerminal; }
  std::optional<std::string> ReadLine() override;
  bool Interrupted() override;
  bool Flush() override { return !outputLost; }

  std::string output;
  std::string errors;               // standard error, a line each
  std::deque<std::string> answers;  // typed lines; none left means the end of input
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool outputFails = false;  // every write is lost, as on a closed pipe
  bool outputLost = false;
  // A signal arrives: at the interruptAt-th look for one (counting from 1), or while waiting
  // for a typed line when interruptWhileReading.
  int interruptAt = 0;
  bool interruptWhileReading = false;
  int interruptChecks = 0;
  bool interrupted = false;
};

class MemoryFileSystem : public FileSystem {
 public:
  using Bytes = std::vector<uint8_t>;

  enum class Operation { kOpen, kRead, kWrite, kRemove, kClose };

  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override;
  FileError Remove(std::string_view name) override;
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override;
  // True also for two names of one file.
  bool SameFile(std::string_view a, std::string_view b) override;
  EntryKind Lookup(std::string_view name) override;
  std::vector<DirectoryEntry> List(std::string_view directory) override;
  std::string ResolvedName(std::string_view name) override { return Resolve(name); }
  std::string WorkingDirectory() override { return workingDirectory; }

  // The directory the names are relative to, for AbsoluteName.
  std::string workingDirectory = "/job";

  void AddFile(std::string_view name, std::string_view bytes);
  void AddFile(std::string_view name, const Bytes& bytes);
  // A second name for the file under existing, as a hard link is.
  void AddLink(std::string_view existing, std::string_view name);
  // The access a new file gets, as the umask gives it to a process of user and group 1000.
  static constexpr FileAccess kNewFileAccess = {0644, 1000, 1000};
  void SetAccess(std::string_view name, const FileAccess& access);
  FileAccess Access(std::string_view name) const;
  void AddDirectory(std::string_view name);
  // A character device: written in place, never replaced or removed.
  void AddDevice(std::string_view name);
  bool Exists(std::string_view name) const;
  Bytes FileBytes(std::string_view name) const;
  std::string FileText(std::string_view name) const;
  std::vector<std::string> FileNames() const;
  // The suffix of the name under which a kWhole file is written until it is whole.
  static constexpr std::string_view kUnfinished = ".unfinished";

  // The operation on the file (matched like an open) fails with error from its n-th time on,
  // counting from 1. A read failure returns a short read; a write failure may leave part of
  // the data written, as a full device does.
  void InjectFailure(std::string_view name, Operation operation, FileError error, int nth = 1);
  // Writes that would take the file beyond limit bytes fail with "Disk full".
  void LimitSize(std::string_view name, uint64_t limit);
  // Another run holds the lock on the file.
  void HoldLock(std::string_view name);

  struct Data {
    Bytes bytes;
    bool locked = false;
    bool heldElsewhere = false;
    bool device = false;
    FileAccess access = kNewFileAccess;
  };

 private:
  friend class MemoryFile;
  struct Fault {
    std::string name;
    Operation operation;
    FileError error;
    int nth;
    int seen = 0;
  };
  FileError Publish(const std::string& unfinished, const std::string& path);
  // The names that lead to data.
  uint64_t Links(const Data* data) const;
  // Each component as it exists, matched as the POSIX file system matches it.
  std::string Resolve(std::string_view name) const;
  bool EntryExists(const std::string& path) const;
  bool DirectoryExists(const std::string& directory) const;
  FileError Injected(const std::string& path, Operation operation);
  // What an open finds wrong with a name before it looks at the file; the resolved path in *path.
  FileError LookForOpen(std::string_view name, std::string* path);
  uint64_t Limit(const std::string& path) const;

  std::map<std::string, std::shared_ptr<Data>> files_;
  std::set<std::string> directories_;
  std::vector<Fault> faults_;
  std::map<std::string, uint64_t> limits_;
};

}  // namespace vek
