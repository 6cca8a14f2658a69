// The only seam between VEK and the operating system: a console and a file system.
// The program uses the POSIX implementation (posix_platform.h); tests and fuzzers substitute the
// in-memory one of the test kit (testkit/memory_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The file behind a name, whichever name reached it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 1;  // the names (hard links) the file has
  bool SameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Who may use a file: its permission bits (the 0777 ones), its owner and its group.
struct FileAccess {
  uint32_t mode = 0;
  uint32_t user = 0;
  uint32_t group = 0;
  bool operator==(const FileAccess&) const = default;
};

enum class FileError {
  kNone,
  kFileNotFound,
  kPathNotFound,
  kBadFileName,
  kAccessError,
  kDiskFull,
};

class File {
 public:
  virtual ~File() = default;
  virtual FileError Length(uint64_t* length) = 0;
  // Reads up to out.size() bytes at position; *got is smaller only at the end of the file.
  virtual FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) = 0;
  virtual FileError WriteAt(uint64_t position, std::span<const uint8_t> data) = 0;
  // Exclusive advisory lock, held until the file is closed; false when another holder has it.
  virtual bool TryLockExclusive() = 0;
  // Reports a write failure that surfaced only when the data reached the device. A file opened
  // with OpenMode::kWhole takes the place of its name here, and only when it is whole.
  virtual FileError Close() = 0;
  // Gives the file up without reporting failures; an unfinished kWhole file leaves nothing.
  virtual void Discard() { (void)Close(); }
  // The file opened, as it was when opened; not known for a kWhole file or bytes in memory.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
  // A kWhole file that takes a name holding no file gets this access in place of a new file's:
  // that of the file the run removed to make way for it.
  virtual void InheritAccess(const FileAccess& /*access*/) {}
};

enum class OpenMode {
  kRead,     // existing file, reading only
  kReplace,  // created or emptied, reading and writing
  kUpdate,   // created when absent, contents kept, reading and writing
  // Written from scratch under a unique temporary name in the directory of the name; Close()
  // renames it over the name, so the name holds either what it held before or the whole new
  // file, and Discard() leaves no temporary name. A device is written in place. A regular file
  // replaced hands on its access (its owner and group only where the process may give them);
  // a new file, also one that replaces a link, gets the access the umask gives.
  kWhole,
};

// What a name stands for, found without opening anything.
enum class EntryKind {
  kNone,
  kFile,
  kDirectory,
};

struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::kNone;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Names may use "\" as directory separator and match existing entries regardless of case.
  // Files that are read must be regular files. A name that is emptied, replaced or removed is
  // a regular file, a link to a regular file or to nothing (replaced or removed itself, never
  // written through) or a character device named directly (written in place, never removed);
  // anything else is FileError::kAccessError. A file with more than one name is never emptied
  // through one of them: kReplace gives that name a new file and the others keep their bytes.
  virtual FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) = 0;
  virtual FileError Remove(std::string_view name) = 0;
  // Makes way for a file that OpenMode::kWhole puts under name later: removes what the name
  // holds without emptying it (other names of the file keep its bytes), under the rules of Open
  // for names and as if it were to be written, or, where it holds nothing, finds whether a file
  // could be made under it. A regular file removed leaves its access in *removed.
  virtual FileError Clear(std::string_view name, std::optional<FileAccess>* removed) = 0;
  // True when both names resolve to one existing file or are equal regardless of case.
  virtual bool SameFile(std::string_view a, std::string_view b) = 0;
  // What the name, matched as Open matches it, stands for; links are followed.
  virtual EntryKind Lookup(std::string_view name) = 0;
  // The entries of a directory, matched as Open matches names, without "." and "..", in no
  // particular order; none when the name is no directory (or the file system cannot list).
  virtual std::vector<DirectoryEntry> List(std::string_view directory) {
    (void)directory;
    return {};
  }
  // The name as Open matches it: "/" between directories, and each component that exists
  // spelt as its directory spells it; what does not exist stays as given. Messages name files
  // so, and never by a spelling that is on no disk.
  virtual std::string ResolvedName(std::string_view name) = 0;
  // The directory relative names start from, as an absolute path without links in it; empty
  // when it cannot be known.
  virtual std::string WorkingDirectory() = 0;
  // ResolvedName as an absolute path, which leads to the same file from any directory: "." and
  // empty components dropped, and the ".." a relative name begins with taken off the working
  // directory (a ".." after a component of the name stays, as a link may lead elsewhere). A
  // relative name stays relative where the working directory is not known.
  std::string AbsoluteName(std::string_view name);
  // Puts data under name whole, as one file opened with OpenMode::kWhole: the name holds its
  // old file or all of data, never part of it, and the rules of Open for names apply.
  FileError ReplaceWhole(std::string_view name, std::span<const uint8_t> data);
  // A file system may remember how names resolved until the run changes them itself; this makes
  // it look again, after a wait in which anyone may have changed the directories.
  virtual void ForgetNames() {}
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
  // One line for standard error, for logs and scripts; the console's bytes so far come first.
  virtual void WriteError(std::string_view line) = 0;
  virtual bool OutputIsTerminal() = 0;
  virtual bool InputIsTerminal() = 0;
  // One typed line without its line end; nullopt at the end of input.
  virtual std::optional<std::string> ReadLine() = 0;
  // For a program that speaks a protocol on standard input: waits for input and returns what
  // has come, at most out.size() bytes; 0 at its end, or once a signal has asked the program to
  // end. Whatever Write gave goes out with Flush.
  virtual size_t ReadBytes(std::span<char> out) {
    (void)out;
    return 0;
  }
  // True when input waits, so that ReadBytes would not wait.
  virtual bool InputWaiting() { return false; }
  // True once a signal has asked the run to end; a wait for a typed line ends then too.
  virtual bool Interrupted() { return false; }
  // Writes what waits to be shown; false once any console output could not be written.
  virtual bool Flush() { return true; }
};

struct Platform {
  Console& console;
  FileSystem& files;
};

}  // namespace vek
