#include "base/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/items.h"

namespace vek {

namespace {

// The one piece of state outside a run: the signal that asked it to end.
volatile std::sig_atomic_t recordedSignal = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RecordSignal(int signal) { recordedSignal = signal; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry name a path ends in, and the directory before it as a resolved path holds it:
// "" for the current one, else ending in "/".
std::string_view NameOf(std::string_view path) { return path.substr(path.find_last_of('/') + 1); }
std::string_view DirectoryOf(std::string_view path) {
  return path.substr(0, path.size() - NameOf(path).size());
}

// The run's own user and group, which a file it makes gets; the system handed them over at
// the start, where it does, and VEK never changes them.
uid_t EffectiveUser() {
#if defined(__linux__)
  return static_cast<uid_t>(getauxval(AT_EUID));
#else
  return geteuid();
#endif
}
gid_t EffectiveGroup() {
#if defined(__linux__)
  return static_cast<gid_t>(getauxval(AT_EGID));
#else
  return getegid();
#endif
}

}  // namespace

// What names stand for, each looked at once: how a component written in a directory resolves,
// what lstat and stat say of a resolved path, the names of a directory scanned for a component
// that does not exist as written, and the bytes of small files read whole. All of it holds
// until the run itself creates, removes or renames an entry whose name could change it, or
// until a wait for the user's answer.
class NameCache {
 public:
  // What lstat or stat of a path gave: the error, or 0 and what the name stands for.
  struct Look {
    int error = 0;
    struct stat st {};
    bool IsLink() const { return error == 0 && S_ISLNK(st.st_mode); }
  };

  // A small file read whole when it was opened.
  struct Contents {
    std::vector<uint8_t> bytes;
    FileIdentity identity;
  };

  const std::string& Component(const std::string& directory, const std::string& component) {
    std::string key = directory + component;
    auto found = components_.find(key);
    if (found == components_.end()) {
      found = components_.emplace(std::move(key), Resolve(directory, component)).first;
    }
    return found->second;
  }

  // A path that opened as written: each of its components exists so, and resolves as written.
  void OpenedAsWritten(const std::string& path) {
    size_t i = !path.empty() && path[0] == '/' ? 1 : 0;
    while (i < path.size()) {
      size_t slash = path.find('/', i);
      if (slash == std::string::npos) slash = path.size();
      const std::string component = path.substr(i, slash - i);
      if (IsEntryName(component)) components_.try_emplace(path.substr(0, i) + component, component);
      i = slash + 1;
    }
  }

  // lstat of path; a name missing from its directory's scan needs none, unless it is one the
  // system would refuse.
  const Look& Named(const std::string& path) {
    Entry& entry = paths_[path];
    if (!entry.named) {
      entry.named = Look{};
      const auto listing = listings_.find(std::string(DirectoryOf(path)));
      const std::string_view name = NameOf(path);
      if (listing != listings_.end() && IsEntryName(name) && name.size() <= NAME_MAX &&
          path.size() < PATH_MAX && !Holds(listing->second, name)) {
        entry.named->error = ENOENT;
      } else if (lstat(path.c_str(), &entry.named->st) != 0) {
        entry.named->error = errno;
      }
    }
    return *entry.named;
  }

  // stat of path: the look of the name itself where it is no link.
  const Look& Followed(const std::string& path) {
    if (Entry& opened = paths_[path]; !opened.named && opened.followed) return *opened.followed;
    if (!Named(path).IsLink()) return *paths_[path].named;
    Entry& entry = paths_[path];
    if (!entry.followed) {
      entry.followed = Look{};
      if (stat(path.c_str(), &entry.followed->st) != 0) entry.followed->error = errno;
    }
    return *entry.followed;
  }

  // What the name is now, as the run just found it (the file it opened there, say).
  void Know(const std::string& path, const struct stat& st) {
    Entry& entry = paths_[path];
    entry.named = Look{0, st};
    entry.followed.reset();
  }

  // What the path led to when the run opened it to read, following links.
  void Opened(const std::string& path, const struct stat& st) {
    Entry& entry = paths_[path];
    if (!entry.named || entry.named->IsLink()) entry.followed = Look{0, st};
  }

  // Whether a file made now in path's directory is owned as access says already, so that
  // handing the owner on would change nothing: known only where the directory was looked at.
  // A directory with the set-group-id bit gives its group to the files made in it.
  bool NewFileOwnedAs(const std::string& path, const FileAccess& access) const {
    const std::string_view directory = DirectoryOf(path);
    const auto found =
        paths_.find(directory.empty() ? std::string(1, '.') : std::string(directory));
    if (found == paths_.end() || !found->second.named) return false;
    const Entry& entry = found->second;
    const Look* look =
        entry.named->IsLink() ? (entry.followed ? &*entry.followed : nullptr) : &*entry.named;
    if (look == nullptr || look->error != 0 || !S_ISDIR(look->st.st_mode)) return false;
    const gid_t group = (look->st.st_mode & S_ISGID) != 0 ? look->st.st_gid : EffectiveGroup();
    return access.user == EffectiveUser() && access.group == group;
  }

  // The run made an entry under path (created a file, or renamed one there) or removed it.
  void Added(const std::string& path) {
    Changed(path);
    if (auto listing = listings_.find(std::string(DirectoryOf(path))); listing != listings_.end()) {
      if (!Holds(listing->second, NameOf(path))) listing->second.emplace_back(NameOf(path));
    }
    takesFiles_.emplace(DirectoryOf(path));
  }
  void Removed(const std::string& path) {
    Changed(path);
    if (auto listing = listings_.find(std::string(DirectoryOf(path))); listing != listings_.end()) {
      std::erase(listing->second, NameOf(path));
    }
    paths_[path].named = Look{ENOENT, {}};
  }
  // A temporary file took the place of path.
  void Replaced(const std::string& temporary, const std::string& path) {
    // The temporary name, unique and gone again, stood for nothing another name leads to; only
    // a scan made while it was there holds it.
    if (auto listing = listings_.find(std::string(DirectoryOf(temporary)));
        listing != listings_.end()) {
      std::erase(listing->second, NameOf(temporary));
    }
    Added(path);
  }

  // The run created a file in the directory, which so takes new files.
  bool TakesNewFiles(std::string_view directory) const {
    return takesFiles_.find(directory) != takesFiles_.end();
  }

  // Shared with the files opened on them, which keep them when the run changes a name.
  std::shared_ptr<const Contents> Read(const std::string& path) const {
    auto found = read_.find(path);
    return found == read_.end() ? nullptr : found->second;
  }
  void Remember(const std::string& path, std::shared_ptr<const Contents> contents) {
    read_.insert_or_assign(path, std::move(contents));
  }

  void Forget() {
    components_.clear();
    paths_.clear();
    listings_.clear();
    takesFiles_.clear();
    read_.clear();
  }

  // What the umask leaves of a new file's permissions: as a file the run created with all of
  // them got it, else looked at once (VEK never changes the umask).
  mode_t CreationMode() {
    if (!creationMode_) {
      const mode_t mask = umask(0);
      umask(mask);
      creationMode_ = 0666 & ~mask;
    }
    return *creationMode_;
  }
  void CreatedWithAllPermissions(const struct stat& st) {
    if (!creationMode_) creationMode_ = st.st_mode & 0777;
  }

 private:
  struct Entry {
    std::optional<Look> named;
    std::optional<Look> followed;  // of a link, or of a name only opened to read
  };

  static bool IsEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != "..";
  }
  static bool Holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // As written when it exists so, else the one entry that equals it regardless of case.
  std::string Resolve(const std::string& directory, const std::string& component) {
    auto listing = listings_.find(directory);
    if (listing == listings_.end()) {
      if (Named(directory + component).error == 0) return component;
      bool large = false;
      listing = Scan(directory, Spellings(component) <= kMostSpellings, &large);
      if (large) return Probe(directory, component);
      if (listing == listings_.end()) return component;
    }
    const std::vector<std::string>& names = listing->second;
    if (Holds(names, component)) return component;
    const std::string* match = nullptr;
    for (const std::string& name : names) {
      if (!EqualNoCase(name, component)) continue;
      if (match != nullptr) return component;
      match = &name;
    }
    return match != nullptr ? *match : component;
  }

  // A directory of thousands of entries (command files side by side, say) takes longer to scan
  // than a short name takes to be looked at in each of its spellings.
  static constexpr size_t kMostSpellings = 64;
  static constexpr off_t kLargeDirectory = 32 * 1024;

  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  // How many spellings the component has that differ only in letter case.
  static size_t Spellings(std::string_view component) {
    const auto letters = std::count_if(component.begin(), component.end(), IsLetter);
    return letters < 16 ? size_t{1} << letters : SIZE_MAX;
  }

  // The one entry that equals the component regardless of case, as a scan would find it, by a
  // look at each of its other spellings.
  std::string Probe(const std::string& directory, const std::string& component) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < component.size(); ++i) {
      if (IsLetter(component[i])) letters.push_back(i);
    }
    std::optional<std::string> match;
    for (size_t mask = 1; mask < (size_t{1} << letters.size()); ++mask) {
      std::string spelling = component;
      for (size_t bit = 0; bit < letters.size(); ++bit) {
        if ((mask >> bit & 1) != 0) spelling[letters[bit]] ^= 0x20;  // the other case
      }
      if (Named(directory + spelling).error != 0) continue;
      if (match) return component;
      match = std::move(spelling);
    }
    return match.value_or(component);
  }

  // The directory's entries; none where it cannot be read, or where it is large and the
  // component's few spellings are to be tried instead (*large). The look at the directory the
  // scan opened is what its name is: "." or a path ending in "/", which follows a link.
  std::unordered_map<std::string, std::vector<std::string>>::iterator Scan(
      const std::string& directory, bool fewSpellings, bool* large) {
    const std::string path = directory.empty() ? std::string(1, '.') : directory;
    if (const auto known = paths_.find(path); known != paths_.end() && known->second.named) {
      const Look& look = *known->second.named;
      if (fewSpellings && look.error == 0 && look.st.st_size >= kLargeDirectory) {
        *large = true;
        return listings_.end();
      }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return listings_.end();
    struct stat st {};
    if (fstat(fd, &st) == 0) {
      Know(path, st);
      if (fewSpellings && st.st_size >= kLargeDirectory) {
        ::close(fd);
        *large = true;
        return listings_.end();
      }
    }
    std::vector<std::string> names;
    if (!ReadEntries(fd, names)) return listings_.end();
    return listings_.insert_or_assign(directory, std::move(names)).first;
  }

  // Every entry name of the open directory, which is closed after.
  static bool ReadEntries(int fd, std::vector<std::string>& names) {
#if defined(__linux__)
    // Straight from the system into a small buffer, rather than through a directory stream
    // that asks again what the directory is and takes 32 KiB. On the heap, whose pages the
    // run goes on to use, rather than deep in the stack.
    constexpr size_t kBufferSize = 4096;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    for (;;) {
      const ssize_t got = getdents64(fd, buffer.get(), kBufferSize);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(fd);
        return got == 0;
      }
      for (size_t at = 0; at < static_cast<size_t>(got);) {
        unsigned short length = 0;
        std::memcpy(&length, buffer.get() + at + offsetof(struct dirent64, d_reclen),
                    sizeof length);
        names.emplace_back(buffer.get() + at + offsetof(struct dirent64, d_name));
        at += length;
      }
    }
#else
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return false;
    }
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
#endif
  }

  // Only a component equal to the entry's name regardless of case can resolve differently now,
  // in whichever spelling of its directory it was looked up, and only a path to that name or
  // through a link can stand for something else; a directory scanned under another spelling
  // may be the same one; a file read may be the one changed.
  void Changed(const std::string& path) {
    const std::string_view name = NameOf(path);
    std::erase_if(components_,
                  [name](const auto& entry) { return EqualNoCase(NameOf(entry.first), name); });
    for (auto entry = paths_.begin(); entry != paths_.end();) {
      Entry& look = entry->second;
      if (look.named && look.named->IsLink()) look.followed.reset();
      if (EqualNoCase(NameOf(entry->first), name) || !look.named) {
        entry = paths_.erase(entry);
      } else {
        ++entry;
      }
    }
    const std::string_view directory = DirectoryOf(path);
    std::erase_if(listings_, [directory](const auto& entry) { return entry.first != directory; });
    read_.clear();
  }

  // Keyed by the resolved directory followed by the component as written.
  std::unordered_map<std::string, std::string> components_;
  std::unordered_map<std::string, Entry> paths_;
  std::unordered_map<std::string, std::vector<std::string>> listings_;
  std::set<std::string, std::less<>> takesFiles_;
  std::unordered_map<std::string, std::shared_ptr<const Contents>> read_;
  std::optional<mode_t> creationMode_;
};

namespace {

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileError ErrorFor(int error, const std::string& path, bool reading) {
  switch (error) {
    case ENOENT:
      if (reading && IsDirectory(ParentOf(path))) return FileError::kFileNotFound;
      return FileError::kPathNotFound;
    case ENOTDIR:
      return FileError::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FileError::kBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kDiskFull;
    default:
      return FileError::kAccessError;
  }
}

// What a name stands for, looked at without following a link.
enum class Kind { kMissing, kRegular, kLinkToReplace, kDevice, kOther };

// *st is what the name itself is.
Kind KindOf(NameCache& names, const std::string& path, struct stat* st, int* error) {
  const NameCache::Look& named = names.Named(path);
  *error = named.error;
  *st = named.st;
  if (named.error != 0) return Kind::kMissing;
  if (S_ISREG(st->st_mode)) return Kind::kRegular;
  if (S_ISCHR(st->st_mode)) return Kind::kDevice;
  if (S_ISLNK(st->st_mode)) {
    // A link to a regular file, or to nothing, is replaced itself; its target is not touched.
    const NameCache::Look& target = names.Followed(path);
    if (target.error == 0) return S_ISREG(target.st.st_mode) ? Kind::kLinkToReplace : Kind::kOther;
    return target.error == ENOENT ? Kind::kLinkToReplace : Kind::kOther;
  }
  return Kind::kOther;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_nlink)};
}

FileAccess AccessOf(const struct stat& st) {
  return {static_cast<uint32_t>(st.st_mode & 0777), static_cast<uint32_t>(st.st_uid),
          static_cast<uint32_t>(st.st_gid)};
}

// A file the run creates or empties, never through a link, never a FIFO's open that waits. Where
// the name held nothing the file is made anew, so that no file someone else made meanwhile is
// taken for the run's own; *created says whether it was.
int OpenCreating(const std::string& path, int flags, bool missing, bool* created) {
  flags |= O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  *created = false;
  if (missing) {
    const int fd = ::open(path.c_str(), flags | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *created = fd >= 0;
      return fd;
    }
  }
  return ::open(path.c_str(), flags, 0666);
}

// The lock file: created when absent, and a regular file.
int OpenLockable(NameCache& names, const std::string& path, struct stat* st) {
  bool created = false;
  const int fd = OpenCreating(path, O_RDWR, names.Named(path).error == ENOENT, &created);
  if (fd < 0) return -1;
  if (created) names.Added(path);
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if (created) names.CreatedWithAllPermissions(*st);
  names.Know(path, *st);  // opened without following a link
  return fd;
}

// A small file read whole when it was opened: what the file system remembers of it, so that the
// same library or import file read again costs nothing.
class ContentsFile : public File {
 public:
  explicit ContentsFile(std::shared_ptr<const NameCache::Contents> contents)
      : contents_(std::move(contents)) {}
  FileError Length(uint64_t* length) override {
    *length = contents_->bytes.size();
    return FileError::kNone;
  }
  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    const std::vector<uint8_t>& bytes = contents_->bytes;
    *got = 0;
    if (position < bytes.size()) {
      *got = std::min(out.size(), static_cast<size_t>(bytes.size() - position));
      std::memcpy(out.data(), bytes.data() + position, *got);
    }
    return FileError::kNone;
  }
  FileError WriteAt(uint64_t, std::span<const uint8_t>) override { return FileError::kAccessError; }
  bool TryLockExclusive() override { return false; }
  FileError Close() override { return FileError::kNone; }
  std::optional<FileIdentity> Identity() const override { return contents_->identity; }

 private:
  std::shared_ptr<const NameCache::Contents> contents_;
};

class PosixFile : public File {
 public:
  // Files that are read are read through a buffer: a library or import file too large to be
  // kept is read a record at a time, which would otherwise be a system call each. A write
  // through the file empties the buffer.
  PosixFile(int fd, bool buffered, std::optional<FileIdentity> identity = std::nullopt)
      : fd_(fd), buffered_(buffered), identity_(identity) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // A file that is read is taken as long as it was when opened, as the look at it then said:
  // it is asked its length right after, and a read at that end needs no system call.
  void ReadUpTo(uint64_t length) { lengthAtOpen_ = endAtOpen_ = length; }
  // A file that is locked keeps its path, to see that the name still leads to it.
  void LockUnder(std::string path, std::shared_ptr<NameCache> names) {
    path_ = std::move(path);
    names_ = std::move(names);
  }

  std::optional<FileIdentity> Identity() const override { return identity_; }

  FileError Length(uint64_t* length) override {
    if (lengthAtOpen_) {
      *length = *lengthAtOpen_;
      lengthAtOpen_.reset();
      return FileError::kNone;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) return FileError::kAccessError;
    *length = static_cast<uint64_t>(st.st_size);
    return FileError::kNone;
  }

  FileError ReadAt(uint64_t position, std::span<uint8_t> out, size_t* got) override {
    // Most reads find their bytes in the buffer.
    if (!out.empty() && out.size() <= bufferFill_ && position >= bufferStart_ &&
        position - bufferStart_ <= bufferFill_ - out.size()) {
      std::memcpy(out.data(), buffer_.get() + (position - bufferStart_), out.size());
      *got = out.size();
      return FileError::kNone;
    }
    return ReadRefilling(position, out, got);
  }

  FileError WriteAt(uint64_t position, std::span<const uint8_t> data) override {
    bufferFill_ = 0;
    lengthAtOpen_.reset();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n =
          pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(position + done));
      // A device without positions (a terminal, say) takes the bytes in order.
      if (n < 0 && errno == ESPIPE) n = write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return ErrorFor(n < 0 ? errno : ENOSPC, std::string(), false);
      done += static_cast<size_t>(n);
    }
    return FileError::kNone;
  }

  bool TryLockExclusive() override {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return false;
      if (path_.empty() || StillNamed()) return true;
      // The run that held the lock removed the file after this one opened it: the lock guards
      // a file nobody else will look for, so the name is opened again.
      struct stat st {};
      names_->Removed(path_);
      int fd = OpenLockable(*names_, path_, &st);
      if (fd < 0) return false;
      ::close(fd_);
      fd_ = fd;
      identity_ = IdentityOf(st);
      bufferFill_ = 0;
    }
    return false;
  }

  FileError Close() override {
    bufferFill_ = 0;
    if (fd_ < 0) return FileError::kNone;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? FileError::kNone : ErrorFor(errno, std::string(), false);
  }

 private:
  static constexpr size_t kReadBufferSize = 16 * 1024;

  // Kept apart so that the buffered case above stays short.
  [[gnu::noinline]] FileError ReadRefilling(uint64_t position, std::span<uint8_t> out,
                                            size_t* got) {
    if (!buffered_ || out.size() > kReadBufferSize) return ReadDirect(position, out, got);
    *got = 0;
    if (out.empty()) return FileError::kNone;
    const bool inside =
        bufferFill_ > 0 && position >= bufferStart_ && position - bufferStart_ <= bufferFill_;
    // Reaching past the buffered bytes needs a refill, unless they already end at the file's end.
    const bool atEnd = bufferFill_ < kReadBufferSize;
    if (!inside || (position - bufferStart_ + out.size() > bufferFill_ && !atEnd)) {
      if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kReadBufferSize);
      bufferFill_ = 0;
      size_t filled = 0;
      FileError error = ReadDirect(position, {buffer_.get(), kReadBufferSize}, &filled);
      if (error != FileError::kNone) return error;
      bufferStart_ = position;
      bufferFill_ = filled;
      if (filled == 0) return FileError::kNone;
    }
    const size_t offset = static_cast<size_t>(position - bufferStart_);
    *got = std::min(out.size(), bufferFill_ - offset);
    std::memcpy(out.data(), buffer_.get() + offset, *got);
    return FileError::kNone;
  }

  FileError ReadDirect(uint64_t position, std::span<uint8_t> out, size_t* got) {
    *got = 0;
    while (*got < out.size()) {
      // Up to the end the file had when it was opened, after which it reads as ended.
      if (endAtOpen_ && position + *got >= *endAtOpen_) break;
      ssize_t n =
          pread(fd_, out.data() + *got, out.size() - *got, static_cast<off_t>(position + *got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileError::kAccessError;
      if (n == 0) break;
      *got += static_cast<size_t>(n);
    }
    return FileError::kNone;
  }

  // The look at the name after locking: it still leads to the file locked, and how long the
  // file is now that no other run writes it.
  bool StillNamed() {
    struct stat named {};
    if (lstat(path_.c_str(), &named) != 0 || !identity_ ||
        named.st_dev != static_cast<dev_t>(identity_->device) ||
        named.st_ino != static_cast<ino_t>(identity_->inode)) {
      return false;
    }
    names_->Know(path_, named);
    identity_ = IdentityOf(named);
    lengthAtOpen_ = static_cast<uint64_t>(named.st_size);
    return true;
  }

 protected:
  int fd_;

 private:
  bool buffered_;
  std::string path_;
  std::shared_ptr<NameCache> names_;
  std::optional<FileIdentity> identity_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferFill_ = 0;  // 0: nothing buffered
  std::optional<uint64_t> lengthAtOpen_;
  std::optional<uint64_t> endAtOpen_;
};

// Written under a unique name in the directory of its name, and renamed over the name when whole.
class WholeFile : public PosixFile {
 public:
  // replaced: the access of the regular file under the name; missing: the name held nothing.
  WholeFile(int fd, std::string temporary, std::string path, std::shared_ptr<NameCache> names,
            std::optional<FileAccess> replaced, bool missing)
      : PosixFile(fd, false),
        temporary_(std::move(temporary)),
        target_(std::move(path)),
        names_(std::move(names)),
        access_(replaced),
        missing_(missing) {}
  ~WholeFile() override { Discard(); }

  void InheritAccess(const FileAccess& access) override {
    if (missing_) access_ = access;
  }

  FileError Close() override {
    if (fd_ < 0) return FileError::kNone;
    GiveAccess();
    FileError error = PosixFile::Close();
    if (error == FileError::kNone && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error = ErrorFor(errno, target_, false);
    }
    if (error == FileError::kNone) {
      names_->Replaced(temporary_, target_);
    } else {
      ::unlink(temporary_.c_str());
      names_->Removed(temporary_);
    }
    temporary_.clear();
    return error;
  }

  void Discard() override {
    if (fd_ >= 0) (void)PosixFile::Close();
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    names_->Removed(temporary_);
    temporary_.clear();
  }

 private:
  // Once the file is whole, so that no one else is let in while it is written: one fchmod, and
  // one fchown where an owner other than the run's own is handed on. Set-id and sticky bits are not
  // handed on, as a copy does not; an owner that cannot be given leaves the group.
  void GiveAccess() {
    if (!access_) {
      (void)fchmod(fd_, names_->CreationMode());
      return;
    }
    if (!names_->NewFileOwnedAs(target_, *access_) &&
        fchown(fd_, access_->user, access_->group) != 0 &&
        fchown(fd_, static_cast<uid_t>(-1), access_->group) != 0) {
      // Neither could be given: the file keeps the run's owner and group.
    }
    (void)fchmod(fd_, access_->mode & 0777);
  }

  std::string temporary_;
  std::string target_;
  std::shared_ptr<NameCache> names_;
  std::optional<FileAccess> access_;
  bool missing_;
};

}  // namespace

void HandleSignals() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for a typed line ends
  for (int signal : kEndingSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int RecordedSignal() { return recordedSignal; }

void RaiseRecordedSignal() {
  const int signal = recordedSignal;
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

namespace {

// The name with "/" for every "\", and each component resolved through what names knows.
std::string ResolveThrough(std::string_view name, NameCache& names) {
  // A name in the working directory is one component.
  if (name.find_first_of("/\\") == std::string_view::npos) {
    if (name.empty() || name == "." || name == "..") return std::string(name);
    return names.Component(std::string(), std::string(name));
  }
  std::string given(name);
  for (char& c : given) {
    if (c == '\\') c = '/';
  }
  std::string resolved;
  size_t i = 0;
  if (!given.empty() && given[0] == '/') {
    resolved.push_back('/');  // assigning "/" makes GCC 12 -O3 warn falsely of an overlap
    i = 1;
  }
  while (i <= given.size()) {
    size_t slash = given.find('/', i);
    if (slash == std::string::npos) slash = given.size();
    std::string component = given.substr(i, slash - i);
    if (!component.empty() && component != "." && component != "..") {
      component = names.Component(resolved, component);
    }
    resolved += component;
    if (slash < given.size()) resolved += '/';
    i = slash + 1;
  }
  return resolved;
}

std::string WithSlashes(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Files read whole when they are opened, and remembered: a library or import file is small.
constexpr uint64_t kWholeReadLimit = 16 * 1024;
// The console's bytes are written when this many are held, or at once on a terminal.
constexpr size_t kConsoleBuffer = 8192;

}  // namespace

std::string ResolvePath(std::string_view name) {
  NameCache names;
  return ResolveThrough(name, names);
}

PosixConsole::PosixConsole()
    : buffer_(std::make_unique_for_overwrite<char[]>(kConsoleBuffer)),
      outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {}

PosixConsole::~PosixConsole() { Flush(); }

bool PosixConsole::InputIsTerminal() {
  // Asked only where an answer is read.
  if (!inputIsTerminal_) inputIsTerminal_ = isatty(STDIN_FILENO) == 1;
  return *inputIsTerminal_;
}

bool PosixConsole::Interrupted() { return RecordedSignal() != 0; }

void PosixConsole::Write(std::string_view text) {
  if (lost_ || text.empty()) return;
  if (text.size() > kConsoleBuffer - fill_) {
    Flush();
    if (text.size() > kConsoleBuffer) return WriteOut(text);
  }
  std::memcpy(buffer_.get() + fill_, text.data(), text.size());
  fill_ += text.size();
  if (outputIsTerminal_) Flush();
}

void PosixConsole::WriteOut(std::string_view bytes) {
  size_t done = 0;
  while (!lost_ && done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    // A console that takes nothing must not keep an interrupted run from cleaning up.
    if (n < 0 && errno == EINTR && !Interrupted()) continue;
    // A closed pipe or a full device: the run goes on without its console.
    if (n <= 0) lost_ = true;
    if (n > 0) done += static_cast<size_t>(n);
  }
}

bool PosixConsole::Flush() {
  WriteOut(std::string_view(buffer_.get(), fill_));
  fill_ = 0;
  return !lost_;
}

void PosixConsole::WriteError(std::string_view line) {
  Flush();
  std::string text(line);
  text += '\n';
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Waits until standard input has something to read, or a signal has asked the run to end: the
// signals stay blocked from the look at the flag until the wait begins, so that one arriving just
// before the wait cannot be missed.
bool PosixConsole::WaitForInput() {
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  bool ready = false;
  while (!Interrupted()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, nullptr, &previous) < 0 && errno == EINTR) continue;
    ready = true;  // readable, at its end or failed: the read tells which
    break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

std::optional<std::string> PosixConsole::ReadLine() {
  Flush();
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    if (!WaitForInput()) break;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR && !Interrupted()) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    // Bytes past what an item may hold are dropped: the answer is refused all the same.
    if (line.size() <= kMaxItemBytes) line += c;
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

PosixFileSystem::PosixFileSystem() : names_(std::make_shared<NameCache>()) {}

PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::ResolvedName(std::string_view name) {
  return ResolveThrough(name, *names_);
}

std::string PosixFileSystem::WorkingDirectory() {
  if (!workingDirectory_) {
    std::unique_ptr<char, decltype(&std::free)> directory(getcwd(nullptr, 0), &std::free);
    workingDirectory_ = directory ? std::string(directory.get()) : std::string();
  }
  return *workingDirectory_;
}

void PosixFileSystem::ForgetNames() { names_->Forget(); }

FileError PosixFileSystem::OpenForReading(std::string_view name, std::unique_ptr<File>* file) {
  // A name that opens as written resolves as written: each of its components exists so.
  std::string path = WithSlashes(name);
  std::shared_ptr<const NameCache::Contents> known = names_->Read(path);
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = known != nullptr ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (known == nullptr && fd < 0) {
    const int error = errno;
    std::string resolved = ResolvedName(name);
    if ((error != ENOENT && error != ENOTDIR) || resolved == path) {
      return ErrorFor(error, path, true);
    }
    path = std::move(resolved);
    known = names_->Read(path);
    if (known == nullptr) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (known == nullptr && fd < 0) return ErrorFor(errno, path, true);
  }
  if (known != nullptr) {
    *file = std::make_unique<ContentsFile>(std::move(known));
    return FileError::kNone;
  }
  names_->OpenedAsWritten(path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileError::kAccessError;
  }
  names_->Opened(path, st);
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  if (length <= kWholeReadLimit) {
    auto contents = std::make_shared<NameCache::Contents>(
        NameCache::Contents{std::vector<uint8_t>(length), IdentityOf(st)});
    ssize_t got = 0;
    do {
      got = pread(fd, contents->bytes.data(), contents->bytes.size(), 0);
    } while (got < 0 && errno == EINTR);
    // A file that cannot be read whole now is read as it is asked, and fails then.
    if (got == static_cast<ssize_t>(length)) {
      ::close(fd);
      names_->Remember(path, contents);
      *file = std::make_unique<ContentsFile>(std::move(contents));
      return FileError::kNone;
    }
  }
  auto opened = std::make_unique<PosixFile>(fd, true, IdentityOf(st));
  opened->ReadUpTo(length);
  *file = std::move(opened);
  return FileError::kNone;
}

FileError PosixFileSystem::Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  if (mode == OpenMode::kRead) return OpenForReading(name, file);
  std::string path = ResolvedName(name);
  if (mode == OpenMode::kUpdate) {
    struct stat st {};
    const int fd = OpenLockable(*names_, path, &st);
    if (fd < 0) return ErrorFor(errno, path, false);
    auto opened = std::make_unique<PosixFile>(fd, true, IdentityOf(st));
    opened->LockUnder(path, names_);
    *file = std::move(opened);
    return FileError::kNone;
  }
  struct stat old {};
  int error = 0;
  const Kind kind = KindOf(*names_, path, &old, &error);
  if (kind == Kind::kMissing && error != ENOENT) return ErrorFor(error, path, false);
  if (kind == Kind::kOther) return FileError::kAccessError;
  int fd = -1;
  bool created = false;
  if (kind == Kind::kDevice) {
    // Opened without waiting, written with waiting: a terminal takes its bytes as it can.
    fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ErrorFor(errno, path, false);
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  } else if (mode == OpenMode::kWhole) {
    // The temporary name is the run's alone: no name the run looked at can lead to it.
    std::string temporary = path + ".vek-XXXXXX";
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFor(errno, path, false);
    std::optional<FileAccess> replaced;
    if (kind == Kind::kRegular) replaced = AccessOf(old);
    *file = std::make_unique<WholeFile>(fd, std::move(temporary), std::move(path), names_, replaced,
                                        kind == Kind::kMissing);
    return FileError::kNone;
  } else {
    // Emptied in place only under its one name; a link or another name gets a new file.
    const bool newFile =
        kind == Kind::kLinkToReplace || (kind == Kind::kRegular && old.st_nlink > 1);
    if (newFile) {
      if (::unlink(path.c_str()) != 0) return ErrorFor(errno, path, false);
      names_->Removed(path);
    }
    fd = OpenCreating(path, O_RDWR | O_TRUNC, newFile || kind == Kind::kMissing, &created);
    if (fd < 0) return ErrorFor(errno, path, false);
    if (created) names_->Added(path);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    return FileError::kAccessError;
  }
  if (created) names_->CreatedWithAllPermissions(st);
  // Opened without following a link: what the name is now.
  names_->Know(path, st);
  *file = std::make_unique<PosixFile>(fd, false, IdentityOf(st));
  return FileError::kNone;
}

FileError PosixFileSystem::Remove(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  std::string path = ResolvedName(name);
  struct stat st {};
  int error = 0;
  switch (KindOf(*names_, path, &st, &error)) {
    case Kind::kMissing:
      return ErrorFor(error, path, true);
    case Kind::kDevice:
      return FileError::kNone;  // written in place, never removed
    case Kind::kOther:
      return FileError::kAccessError;
    case Kind::kRegular:
    case Kind::kLinkToReplace:
      break;
  }
  if (::unlink(path.c_str()) != 0) return ErrorFor(errno, path, true);
  names_->Removed(path);
  return FileError::kNone;
}

FileError PosixFileSystem::Clear(std::string_view name, std::optional<FileAccess>* removed) {
  removed->reset();
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  std::string path = ResolvedName(name);
  struct stat st {};
  int error = 0;
  const Kind kind = KindOf(*names_, path, &st, &error);
  switch (kind) {
    case Kind::kMissing:
      if (error != ENOENT) return ErrorFor(error, path, false);
      // Nothing to remove: the directory must exist and take a new file, as it does where the
      // run has just made one.
      if (!names_->TakesNewFiles(DirectoryOf(path)) &&
          faccessat(AT_FDCWD, ParentOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return ErrorFor(errno, path, false);
      }
      return FileError::kNone;
    case Kind::kDevice:
      return FileError::kNone;  // written in place, never removed
    case Kind::kOther:
      return FileError::kAccessError;
    case Kind::kRegular:
      // A file the run could not write stays, as it would if it were emptied.
      if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return ErrorFor(errno, path, false);
      }
      break;
    case Kind::kLinkToReplace:
      break;
  }
  if (::unlink(path.c_str()) != 0) return ErrorFor(errno, path, false);
  names_->Removed(path);
  if (kind == Kind::kRegular) *removed = AccessOf(st);
  return FileError::kNone;
}

bool PosixFileSystem::SameFile(std::string_view a, std::string_view b) {
  std::string pathA = ResolvedName(a);
  std::string pathB = ResolvedName(b);
  // One path is one file when it exists and one name when it does not.
  if (pathA == pathB) return true;
  if (const NameCache::Look& stA = names_->Followed(pathA); stA.error == 0) {
    const dev_t device = stA.st.st_dev;
    const ino_t inode = stA.st.st_ino;
    const NameCache::Look& stB = names_->Followed(pathB);
    if (stB.error == 0) return device == stB.st.st_dev && inode == stB.st.st_ino;
  }
  return EqualNoCase(WithSlashes(a), WithSlashes(b)) || EqualNoCase(pathA, pathB);
}

EntryKind PosixFileSystem::Lookup(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return EntryKind::kNone;
  const NameCache::Look& look = names_->Followed(ResolvedName(name));
  if (look.error != 0) return EntryKind::kNone;
  return S_ISDIR(look.st.st_mode) ? EntryKind::kDirectory : EntryKind::kFile;
}

std::vector<DirectoryEntry> PosixFileSystem::List(std::string_view directory) {
  std::vector<DirectoryEntry> entries;
  if (directory.find('\0') != std::string_view::npos) return entries;
  const std::string resolved = ResolvedName(directory);
  DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str());
  if (dir == nullptr) return entries;
  const std::string path = resolved.empty() || resolved.back() == '/' ? resolved : resolved + "/";
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool exists = stat((path + entry->d_name).c_str(), &st) == 0;
    entries.push_back({std::string(name), !exists               ? EntryKind::kNone
                                          : S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                                                : EntryKind::kFile});
  }
  closedir(dir);
  return entries;
}

size_t PosixConsole::ReadBytes(std::span<char> out) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, out.data(), out.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR || Interrupted()) return 0;
  }
}

bool PosixConsole::InputWaiting() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

}  // namespace vek
