/*
 * Stands in for the disk and the console, with failures that tests can place. The file system maps
 * each path to shared data, so several names can lead to one file, and an open MemoryFile keeps
 * its data alive after the name is gone. Names pass through Resolve, which forgives differences of
 * case, before a file is opened, removed or read back. A file opened whole is written under an
 * unfinished name and takes its real path when closed without error. ScriptedConsole hands out
 * prepared answers and can raise an interrupt at a chosen check or read.
 */
#include "testkit/memory_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

namespace vek {

namespace {

// Gives one spelling to names that differ in slash direction or in leading "./" parts: "././A.SCN"
// becomes "A.SCN". A "./" further in and any ".." are kept.
std::string Normalise(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

// Changes ASCII letters only and keeps the length, which List relies on when it cuts a prefix.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A name without a slash gives an empty directory, which DirectoryExists accepts as present.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ScriptedConsole::ReadLine() {
  // The interrupt is raised before the answers are looked at, so the waiting answer stays in the
  // queue. An interrupt and an empty queue both give no line.
  if (interruptWhileReading) interrupted = true;
  if (interrupted || answers.empty()) return std::nullopt;
  std::string line = answers.front();
  answers.pop_front();
  return line;
}

// With interruptAt 3, two checks pass and the third reports the interrupt. It then stays raised,
// and ReadLine gives no more lines; interruptAt 0 leaves the count without effect.
bool ScriptedConsole::Interrupted() {
  ++interruptChecks;
  if (interruptAt > 0 && interruptChecks >= interruptAt) interrupted = true;
  return interrupted;
}

// One open handle on shared data. An in-place file writes straight into the data under its path,
// while a whole file has a non-empty unfinished_ until Close or Discard. The handle refers to its
// file system, which must outlive it.
class MemoryFile : public File {
 public:
  // A file with an unfinished name is a kWhole file: it takes the place of path when closed,
  // with the access of the regular file it replaces (access), else a new file's. A kWhole file
  // whose name held nothing (missing) may inherit the access of one removed before.
  MemoryFile(MemoryFileSystem& fs, std::string path, std::shared_ptr<MemoryFileSystem::Data> data,
             bool writable, std::string unfinished = std::string(),
             std::optional<FileAccess> access = std::nullopt, bool missing = false)
      : fs_(fs),
        path_(std::move(path)),
        data_(std::move(data)),
        writable_(writable),
        unfinished_(std::move(unfinished)),
        access_(access),
        missing_(missing) {}
  // A whole file that was not closed is dropped, so leaving early keeps the old file at path.
  // After Close or Discard unfinished_ is empty, and the Close here returns at once.
  ~MemoryFile() override {
    if (unfinished_.empty()) {
      Close();
    } else {
      Discard();
    }
  }

  FileError Length(uint64_t* length) override {
    *length = data_->bytes.size();
    return FileError::kNone;
  }

  // The address of the data serves as the file's number, so two linked names report the same
  // identity. An unfinished file has none, as it does not stand under its own path yet.
  std::optional<FileIdentity> Identity() const override {
    if (!unfinished_.empty()) return std::nullopt;
    return FileIdentity{0, reinterpret_cast<uintptr_t>(data_.get()), fs_.Links(data_.get())};
  }

  void InheritAccess(const FileAccess& access) override {
    if (missing_) access_ = access;
  }

  // Reading at or past the end is no error and gets 0 bytes; a read across it is short. In a file
  // of 10 bytes, 4 bytes asked at position 8 give 2.
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    if (FileError e = fs_.Injected(path_, MemoryFileSystem::Operation::kRead);
        e != FileError::kNone) {
      return e;
    }
    const auto& bytes = data_->bytes;
    if (position >= bytes.size()) return FileError::kNone;
    size_t n = std::min<uint64_t>(out.size(), bytes.size() - position);
    std::memcpy(out.data(), bytes.data() + position, n);
    *got = n;
    return FileError::kNone;
  }

  FileError WriteAt(uint64_t position, std::span<const uint8_t> data) override {
    // This comes before the injected fault, so a write refused here does not count towards the
    // fault's nth.
    if (!writable_) return FileError::kAccessError;
    if (FileError e = fs_.Injected(path_, MemoryFileSystem::Operation::kWrite);
        e != FileError::kNone) {
      return e;
    }
    uint64_t limit = fs_.Limit(path_);
    uint64_t end = position + data.size();
    size_t n = data.size();
    FileError result = FileError::kNone;
    // The limit bounds the file's size, and what still fits is written before the error is
    // returned: with limit 100, writing 20 bytes at 90 stores 10 and reports a full disk.
    if (end > limit) {
      n = position >= limit ? 0 : static_cast<size_t>(limit - position);
      result = FileError::kDiskFull;
    }
    auto& bytes = data_->bytes;
    if (n > 0) {
      // A write beyond the present end fills the gap with zeros.
      if (bytes.size() < position + n) bytes.resize(position + n);
      std::memcpy(bytes.data() + position, data.data(), n);
    }
    return result;
  }

  // The lock lives in the shared data, so a second handle on the same file, even through another
  // name, is refused. So is a second try on this handle.
  bool TryLockExclusive() override {
    if (data_->heldElsewhere || data_->locked) return false;
    data_->locked = locked_ = true;
    return true;
  }

  // Only the first call does any work; a later one returns kNone even if the first failed. An
  // injected close error skips Publish, so the old file stays at path, while the unfinished entry
  // is erased either way.
  FileError Close() override {
    if (closed_) return FileError::kNone;
    closed_ = true;
    if (locked_) data_->locked = false;
    FileError error = fs_.Injected(path_, MemoryFileSystem::Operation::kClose);
    if (!unfinished_.empty()) {
      // The access is set before Publish, so the file has it from the moment it appears at path.
      data_->access = access_.value_or(MemoryFileSystem::kNewFileAccess);
      if (error == FileError::kNone) error = fs_.Publish(unfinished_, path_);
      fs_.files_.erase(unfinished_);
      unfinished_.clear();
    }
    return error;
  }

  // Undoes a whole file only: bytes already written to an in-place file stay, and it is just
  // closed. Dropping a whole file consults no close fault.
  void Discard() override {
    if (unfinished_.empty()) {
      (void)Close();
      return;
    }
    fs_.files_.erase(unfinished_);
    unfinished_.clear();
    closed_ = true;
    if (locked_) data_->locked = false;
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<MemoryFileSystem::Data> data_;
  bool writable_;
  std::string unfinished_;
  std::optional<FileAccess> access_;
  bool missing_;
  // Tells that this handle took the lock, so closing another handle on the same data does not
  // release it.
  bool locked_ = false;
  bool closed_ = false;
};

// Points path at the new data and leaves the old data untouched, so other links to it and handles
// open on it keep the old bytes.
FileError MemoryFileSystem::Publish(const std::string& unfinished, const std::string& path) {
  auto it = files_.find(unfinished);
  if (it == files_.end()) return FileError::kFileNotFound;
  files_[path] = it->second;
  return FileError::kNone;
}

// The unfinished name is left out, so a whole file just published counts one link although both
// names still lead to it.
uint64_t MemoryFileSystem::Links(const Data* data) const {
  return static_cast<uint64_t>(std::count_if(files_.begin(), files_.end(), [data](const auto& f) {
    return f.second.get() == data && !f.first.ends_with(kUnfinished);
  }));
}

// Compares case exactly. A directory also exists through what lies below it: "DIR/A.SCN" is enough
// for "DIR".
bool MemoryFileSystem::EntryExists(const std::string& path) const {
  if (files_.count(path) != 0 || directories_.count(path) != 0) return true;
  const std::string below = path + "/";
  auto startsBelow = [&below](const std::string& name) { return name.starts_with(below); };
  return std::any_of(files_.begin(), files_.end(),
                     [&](const auto& f) { return startsBelow(f.first); }) ||
         std::any_of(directories_.begin(), directories_.end(), startsBelow);
}

// With "Data/A.SCN" stored, "data/a.scn" first finds "Data", then looks below "Data/" and finds
// "A.SCN". A component with no match, or with several that differ in case, stays as written, so a
// new file gets the name it was asked for.
std::string MemoryFileSystem::Resolve(std::string_view name) const {
  const std::string path = Normalise(name);
  if (EntryExists(path)) return path;
  // Component by component: as written where it exists, else the one entry of its directory
  // that equals it regardless of case.
  std::string resolved;
  for (size_t i = 0; i <= path.size();) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string component = path.substr(i, slash - i);
    if (!component.empty() && component != "." && component != ".." &&
        !EntryExists(resolved + component)) {
      const std::string lower = Lower(component);
      // Many files below one directory yield the same entry; the set counts it once, so that a
      // size of 1 means one spelling.
      std::set<std::string> matches;
      auto consider = [&](const std::string& existing) {
        if (!existing.starts_with(resolved)) return;
        const std::string entry =
            existing.substr(resolved.size(), existing.find('/', resolved.size()) - resolved.size());
        if (Lower(entry) == lower) matches.insert(entry);
      };
      for (const auto& [existing, data] : files_) consider(existing);
      for (const std::string& existing : directories_) consider(existing);
      if (matches.size() == 1) component = *matches.begin();
    }
    resolved += component;
    if (slash < path.size()) resolved += '/';
    // Stepping past the slash, or past the end after the last component, is what ends the loop.
    i = slash + 1;
  }
  return resolved;
}

bool MemoryFileSystem::DirectoryExists(const std::string& directory) const {
  if (directory.empty() || directory == ".") return true;
  std::string lower = Lower(directory);
  for (const std::string& d : directories_) {
    if (Lower(d) == lower) return true;
  }
  for (const auto& [path, data] : files_) {
    if (Lower(path).rfind(lower + "/", 0) == 0) return true;
  }
  return false;
}

// Each fault counts its own matching operations and fails from the nth on: nth 3 lets two pass,
// then fails the third and those after it. The name is resolved at each check, so a fault can be
// set before its file exists. A fault that fires ends the search, and later ones do not count that
// operation.
FileError MemoryFileSystem::Injected(const std::string& path, Operation operation) {
  for (Fault& fault : faults_) {
    if (fault.operation != operation || Resolve(fault.name) != path) continue;
    if (++fault.seen >= fault.nth) return fault.error;
  }
  return FileError::kNone;
}

uint64_t MemoryFileSystem::Limit(const std::string& path) const {
  auto it = limits_.find(path);
  return it == limits_.end() ? UINT64_MAX : it->second;
}

// The order decides which error wins: a bad name, then an injected fault, then a directory in the
// file's place, then a missing parent directory. Clear comes here too, so its look counts as an
// open for faults.
FileError MemoryFileSystem::LookForOpen(std::string_view name, std::string* path) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  *path = Resolve(name);
  if (FileError e = Injected(*path, Operation::kOpen); e != FileError::kNone) return e;
  if (directories_.count(*path) != 0) return FileError::kAccessError;
  if (!DirectoryExists(DirectoryOf(*path))) return FileError::kPathNotFound;
  return FileError::kNone;
}

FileError MemoryFileSystem::Open(std::string_view name, OpenMode mode,
                                 std::unique_ptr<File>* file) {
  std::string path;
  if (FileError e = LookForOpen(name, &path); e != FileError::kNone) return e;
  auto it = files_.find(path);
  const bool device = it != files_.end() && it->second->device;
  if (mode == OpenMode::kWhole && !device) {
    // The file at path, if there is one, keeps its bytes while the new one is written under this
    // name.
    std::string unfinished = path + std::string(kUnfinished);
    auto data = std::make_shared<Data>();
    files_[unfinished] = data;
    std::optional<FileAccess> replaced;
    if (it != files_.end()) replaced = it->second->access;
    *file = std::make_unique<MemoryFile>(*this, path, data, true, unfinished, replaced,
                                         it == files_.end());
    return FileError::kNone;
  }
  // A device is only ever written: files that are read, and the lock file, are regular files.
  if (device && (mode == OpenMode::kRead || mode == OpenMode::kUpdate)) {
    return FileError::kAccessError;
  }
  if (it == files_.end()) {
    if (mode == OpenMode::kRead) return FileError::kFileNotFound;
    it = files_.emplace(path, std::make_shared<Data>()).first;
  } else if (mode == OpenMode::kReplace && Links(it->second.get()) > 1) {
    // New data goes under this name alone, and the other links keep the old bytes.
    it->second = std::make_shared<Data>();  // never emptied through one of its names
  } else if (mode == OpenMode::kReplace || mode == OpenMode::kWhole) {
    // kWhole gets here only for a device, which is emptied and written in place, with no
    // unfinished name.
    it->second->bytes.clear();
  }
  *file = std::make_unique<MemoryFile>(*this, path, it->second, mode != OpenMode::kRead);
  return FileError::kNone;
}

// Takes away a name, not the data, which lives on while a link or an open handle holds it. A
// missing file is an error here, unlike in Clear.
FileError MemoryFileSystem::Remove(std::string_view name) {
  if (name.empty()) return FileError::kBadFileName;
  std::string path = Resolve(name);
  if (FileError e = Injected(path, Operation::kRemove); e != FileError::kNone) return e;
  if (!DirectoryExists(DirectoryOf(path))) return FileError::kPathNotFound;
  auto it = files_.find(path);
  if (it == files_.end()) return FileError::kFileNotFound;
  if (!it->second->device) files_.erase(it);  // a device is written in place, never removed
  return FileError::kNone;
}

FileError MemoryFileSystem::Clear(std::string_view name, std::optional<FileAccess>* removed) {
  removed->reset();
  // The look at the name and its directory fails as an open would.
  std::string path;
  if (FileError e = LookForOpen(name, &path); e != FileError::kNone) return e;
  auto it = files_.find(path);
  if (it == files_.end() || it->second->device) return FileError::kNone;
  // Reached only when there is a regular file to remove, so clearing an absent name or a device
  // does not count towards a remove fault.
  if (FileError e = Injected(path, Operation::kRemove); e != FileError::kNone) return e;
  *removed = it->second->access;
  files_.erase(it);
  return FileError::kNone;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
  const std::string pathA = Resolve(a);
  const std::string pathB = Resolve(b);
  // Equal paths are the same file even when neither exists; different paths must both exist and
  // share their data.
  if (Lower(pathA) == Lower(pathB)) return true;
  auto itA = files_.find(pathA);
  auto itB = files_.find(pathB);
  return itA != files_.end() && itB != files_.end() && itA->second == itB->second;
}

EntryKind MemoryFileSystem::Lookup(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return EntryKind::kNone;
  // Trailing slashes are dropped so that "DIR/" is found as "DIR", while a lone "/" is kept. A
  // file is looked for before a directory.
  std::string path = Resolve(name);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (files_.count(Resolve(path)) != 0) return EntryKind::kFile;
  return DirectoryExists(path) ? EntryKind::kDirectory : EntryKind::kNone;
}

// Gives the direct children only: listing "DIR" with "DIR/SUB/X" stored gives SUB as a directory,
// once however many files lie below it. The comparison ignores case, but the names keep their
// stored spelling. An unknown directory gives an empty list.
std::vector<DirectoryEntry> MemoryFileSystem::List(std::string_view directory) {
  std::vector<DirectoryEntry> entries;
  std::string path = Resolve(directory);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path == ".") path.clear();
  if (!DirectoryExists(path)) return entries;
  const std::string prefix = path.empty() ? std::string() : Lower(path) + "/";
  std::set<std::string> seen;
  auto add = [&](const std::string& under, EntryKind kind) {
    if (Lower(under).rfind(prefix, 0) != 0) return;
    const std::string rest = under.substr(prefix.size());
    const size_t slash = rest.find('/');
    const std::string name = rest.substr(0, slash);
    if (!name.empty() && seen.insert(name).second) {
      entries.push_back({name, slash == std::string::npos ? kind : EntryKind::kDirectory});
    }
  };
  for (const auto& [file, data] : files_) add(file, EntryKind::kFile);
  for (const std::string& d : directories_) add(d, EntryKind::kDirectory);
  return entries;
}

void MemoryFileSystem::AddFile(std::string_view name, std::string_view bytes) {
  AddFile(name, Bytes(bytes.begin(), bytes.end()));
}

// Puts fresh data under the name as written, without a search for another spelling. Links to a
// replaced file and handles open on it keep the old data.
void MemoryFileSystem::AddFile(std::string_view name, const Bytes& bytes) {
  auto data = std::make_shared<Data>();
  data->bytes = bytes;
  files_[Normalise(name)] = data;
}

// Both names then share bytes, access and lock. The existing file must be there, as at() throws
// otherwise.
void MemoryFileSystem::AddLink(std::string_view existing, std::string_view name) {
  files_[Normalise(name)] = files_.at(Resolve(existing));
}

void MemoryFileSystem::SetAccess(std::string_view name, const FileAccess& access) {
  files_.at(Resolve(name))->access = access;
}

FileAccess MemoryFileSystem::Access(std::string_view name) const {
  return files_.at(Resolve(name))->access;
}

void MemoryFileSystem::AddDirectory(std::string_view name) { directories_.insert(Normalise(name)); }

void MemoryFileSystem::AddDevice(std::string_view name) {
  auto data = std::make_shared<Data>();
  data->device = true;
  files_[Normalise(name)] = data;
}

bool MemoryFileSystem::Exists(std::string_view name) const {
  return files_.count(Resolve(name)) != 0;
}

// A missing file and an empty one both give no bytes; Exists tells them apart.
MemoryFileSystem::Bytes MemoryFileSystem::FileBytes(std::string_view name) const {
  auto it = files_.find(Resolve(name));
  return it == files_.end() ? Bytes() : it->second->bytes;
}

std::string MemoryFileSystem::FileText(std::string_view name) const {
  Bytes bytes = FileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

// Whole files still being written are listed too, under their unfinished names.
std::vector<std::string> MemoryFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [path, data] : files_) names.push_back(path);
  return names;
}

void MemoryFileSystem::InjectFailure(std::string_view name, Operation operation, FileError error,
                                     int nth) {
  faults_.push_back(Fault{std::string(name), operation, error, nth});
}

// Limit looks for the resolved path exactly, so the name must have the case the file is stored
// under.
void MemoryFileSystem::LimitSize(std::string_view name, uint64_t limit) {
  limits_[Normalise(name)] = limit;
}

// Creates an empty file if there is none, then marks its data so that TryLockExclusive fails on
// each handle to it; closing a handle does not lift the mark.
void MemoryFileSystem::HoldLock(std::string_view name) {
  std::string path = Resolve(name);
  auto it = files_.find(path);
  if (it == files_.end()) it = files_.emplace(path, std::make_shared<Data>()).first;
  it->second->heldElsewhere = true;
}

}  // namespace vek
