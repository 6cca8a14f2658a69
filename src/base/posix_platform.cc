#include "base/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string MatchComponent(const std::string& directory, const std::string& component) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return component;
  std::string match;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (EqualNoCase(entry->d_name, component)) {
      match = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? match : component;
}

// How component, written in directory, resolves: as written when it exists so, else the one
// entry that equals it regardless of case.
std::string ResolveComponent(const std::string& directory, const std::string& component) {
  return Exists(directory + component) ? component : MatchComponent(directory, component);
}

}  // namespace

class NameCache {
 public:
  struct Status {
    bool exists = false;
    bool directory = false;
    dev_t device = 0;
    ino_t inode = 0;
  };

  const std::string& Component(const std::string& directory, const std::string& component) {
    std::string key = directory + component;
    auto found = components_.find(key);
    if (found == components_.end()) {
      found = components_.emplace(std::move(key), ResolveComponent(directory, component)).first;
    }
    return found->second;
  }

  // What a resolved path stands for, links followed.
  Status StatusOf(const std::string& path) {
    auto found = statuses_.find(path);
    if (found != statuses_.end()) return found->second;
    Status status;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      status = {true, S_ISDIR(st.st_mode), st.st_dev, st.st_ino};
    }
    statuses_.emplace(path, status);
    return status;
  }

  // The run created or removed the entry that path names. Only a component equal to its name
  // regardless of case can resolve differently now, in whichever spelling of the directory it
  // was looked up; what a path stands for may have changed through any link, so all of that is
  // looked at anew.
  void Changed(const std::string& path) {
    const std::string_view name = std::string_view(path).substr(path.find_last_of('/') + 1);
    std::erase_if(components_, [name](const auto& entry) {
      const std::string& key = entry.first;
      return EqualNoCase(std::string_view(key).substr(key.find_last_of('/') + 1), name);
    });
    statuses_.clear();
  }

  void Forget() {
    components_.clear();
    statuses_.clear();
  }

  // What the umask leaves of a new file's permissions, looked at once: VEK never changes it.
  mode_t CreationMode() {
    if (!creationMode_) {
      const mode_t mask = umask(0);
      umask(mask);
      creationMode_ = 0666 & ~mask;
    }
    return *creationMode_;
  }

  // A temporary file took the place of path, or was removed.
  void Replaced(const std::string& temporary, const std::string& path) {
    Changed(temporary);
    Changed(path);
  }

 private:
  // Keyed by the resolved directory followed by the component as written.
  std::unordered_map<std::string, std::string> components_;
  std::unordered_map<std::string, Status> statuses_;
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
Kind KindOf(const std::string& path, struct stat* st, int* error) {
  *error = 0;
  if (lstat(path.c_str(), st) != 0) {
    *error = errno;
    return Kind::kMissing;
  }
  if (S_ISREG(st->st_mode)) return Kind::kRegular;
  if (S_ISCHR(st->st_mode)) return Kind::kDevice;
  if (S_ISLNK(st->st_mode)) {
    // A link to a regular file, or to nothing, is replaced itself; its target is not touched.
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) {
      return S_ISREG(target.st_mode) ? Kind::kLinkToReplace : Kind::kOther;
    }
    return errno == ENOENT ? Kind::kLinkToReplace : Kind::kOther;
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

// The lock file: created when absent, never through a link, never a FIFO's open that waits.
int OpenLockable(const std::string& path, struct stat* st) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

class PosixFile : public File {
 public:
  // Files that are read are read through a buffer: the report reads one small window per record
  // and GetElement one body at a time, from the source and the temporary file, which would
  // otherwise be a system call each. A write through the file empties the buffer.
  // A file that is locked keeps its path, to see that the name still leads to it.
  PosixFile(int fd, bool buffered, std::string path = std::string(),
            std::optional<FileIdentity> identity = std::nullopt)
      : fd_(fd), buffered_(buffered), path_(std::move(path)), identity_(identity) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // A file that is read is asked its length right after it is opened, which looked at it already.
  void RememberLength(uint64_t length) { lengthAtOpen_ = length; }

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
      int fd = OpenLockable(path_, &st);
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
      ssize_t n =
          pread(fd_, out.data() + *got, out.size() - *got, static_cast<off_t>(position + *got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileError::kAccessError;
      if (n == 0) break;
      *got += static_cast<size_t>(n);
    }
    return FileError::kNone;
  }

  bool StillNamed() const {
    struct stat open {};
    struct stat named {};
    return fstat(fd_, &open) == 0 && open.st_nlink > 0 && lstat(path_.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  }

 protected:
  int fd_;

 private:
  bool buffered_;
  std::string path_;
  std::optional<FileIdentity> identity_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferFill_ = 0;  // 0: nothing buffered
  std::optional<uint64_t> lengthAtOpen_;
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
    if (error != FileError::kNone) ::unlink(temporary_.c_str());
    names_->Replaced(temporary_, target_);
    temporary_.clear();
    return error;
  }

  void Discard() override {
    if (fd_ >= 0) (void)PosixFile::Close();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (!temporary_.empty()) names_->Changed(temporary_);
    temporary_.clear();
  }

 private:
  // Once the file is whole, so that no one else is let in while it is written. Set-id and sticky
  // bits are not handed on, as a copy does not; an owner that cannot be given leaves the group.
  void GiveAccess() {
    if (!access_) {
      (void)fchmod(fd_, names_->CreationMode());
      return;
    }
    if (fchown(fd_, access_->user, access_->group) != 0 &&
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

std::string ResolveThrough(std::string_view name, NameCache* names) {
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
    std::string directory = resolved;
    if (!component.empty() && component != "." && component != "..") {
      component = names != nullptr ? names->Component(directory, component)
                                   : ResolveComponent(directory, component);
    }
    resolved += component;
    if (slash < given.size()) resolved += '/';
    i = slash + 1;
  }
  return resolved;
}

}  // namespace

std::string ResolvePath(std::string_view name) { return ResolveThrough(name, nullptr); }

PosixConsole::PosixConsole()
    : outputIsTerminal_(isatty(STDOUT_FILENO) == 1), inputIsTerminal_(isatty(STDIN_FILENO) == 1) {}

PosixConsole::~PosixConsole() { Flush(); }

bool PosixConsole::Interrupted() { return RecordedSignal() != 0; }

void PosixConsole::Write(std::string_view text) {
  if (lost_) return;
  buffer_ += text;
  if (outputIsTerminal_ || buffer_.size() >= 8192) Flush();
}

bool PosixConsole::Flush() {
  size_t done = 0;
  while (!lost_ && done < buffer_.size()) {
    ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
    // A console that takes nothing must not keep an interrupted run from cleaning up.
    if (n < 0 && errno == EINTR && !Interrupted()) continue;
    // A closed pipe or a full device: the run goes on without its console.
    if (n <= 0) lost_ = true;
    if (n > 0) done += static_cast<size_t>(n);
  }
  buffer_.clear();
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
  return ResolveThrough(name, names_.get());
}

std::string PosixFileSystem::WorkingDirectory() {
  if (!workingDirectory_) {
    std::unique_ptr<char, decltype(&std::free)> directory(getcwd(nullptr, 0), &std::free);
    workingDirectory_ = directory ? std::string(directory.get()) : std::string();
  }
  return *workingDirectory_;
}

void PosixFileSystem::ForgetNames() { names_->Forget(); }

FileError PosixFileSystem::Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  std::string path = ResolvedName(name);
  int fd = -1;
  if (mode == OpenMode::kRead) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorFor(errno, path, true);
  } else if (mode == OpenMode::kUpdate) {
    struct stat st {};
    fd = OpenLockable(path, &st);
    if (fd < 0) return ErrorFor(errno, path, false);
    names_->Changed(path);
    *file = std::make_unique<PosixFile>(fd, true, path, IdentityOf(st));
    return FileError::kNone;
  } else {
    struct stat old {};
    int error = 0;
    const Kind kind = KindOf(path, &old, &error);
    if (kind == Kind::kMissing && error != ENOENT) return ErrorFor(error, path, false);
    if (kind == Kind::kOther) return FileError::kAccessError;
    if (kind == Kind::kDevice) {
      // Opened without waiting, written with waiting: a terminal takes its bytes as it can.
      fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return ErrorFor(errno, path, false);
      const int flags = fcntl(fd, F_GETFL);
      if (flags != -1) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    } else if (mode == OpenMode::kWhole) {
      std::string temporary = path + ".vek-XXXXXX";
      fd = mkostemp(temporary.data(), O_CLOEXEC);
      if (fd < 0) return ErrorFor(errno, path, false);
      names_->Changed(temporary);
      std::optional<FileAccess> replaced;
      if (kind == Kind::kRegular) replaced = AccessOf(old);
      *file = std::make_unique<WholeFile>(fd, std::move(temporary), std::move(path), names_,
                                          replaced, kind == Kind::kMissing);
      return FileError::kNone;
    } else {
      // Emptied in place only under its one name; a link or another name gets a new file.
      const bool newFile =
          kind == Kind::kLinkToReplace || (kind == Kind::kRegular && old.st_nlink > 1);
      if (newFile && ::unlink(path.c_str()) != 0) {
        return ErrorFor(errno, path, false);
      }
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0666);
      names_->Changed(path);  // created, or a link replaced by a file
      if (fd < 0) return ErrorFor(errno, path, false);
    }
  }
  struct stat st {};
  const bool fits = fstat(fd, &st) == 0 &&
                    (S_ISREG(st.st_mode) || (mode != OpenMode::kRead && S_ISCHR(st.st_mode)));
  if (!fits) {
    ::close(fd);
    return FileError::kAccessError;
  }
  // Files created empty are only written (report, created and export files).
  auto opened =
      std::make_unique<PosixFile>(fd, mode == OpenMode::kRead, std::string(), IdentityOf(st));
  if (mode == OpenMode::kRead) opened->RememberLength(static_cast<uint64_t>(st.st_size));
  *file = std::move(opened);
  return FileError::kNone;
}

FileError PosixFileSystem::Remove(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  std::string path = ResolvedName(name);
  struct stat st {};
  int error = 0;
  switch (KindOf(path, &st, &error)) {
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
  if (::unlink(path.c_str()) == 0) {
    names_->Changed(path);
    return FileError::kNone;
  }
  return ErrorFor(errno, path, true);
}

FileError PosixFileSystem::Clear(std::string_view name, std::optional<FileAccess>* removed) {
  removed->reset();
  if (name.empty() || name.find('\0') != std::string_view::npos) return FileError::kBadFileName;
  std::string path = ResolvedName(name);
  struct stat st {};
  int error = 0;
  const Kind kind = KindOf(path, &st, &error);
  switch (kind) {
    case Kind::kMissing:
      if (error != ENOENT) return ErrorFor(error, path, false);
      // Nothing to remove: the directory must exist and take a new file.
      if (faccessat(AT_FDCWD, ParentOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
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
  names_->Changed(path);
  if (kind == Kind::kRegular) *removed = AccessOf(st);
  return FileError::kNone;
}

bool PosixFileSystem::SameFile(std::string_view a, std::string_view b) {
  std::string pathA = ResolvedName(a);
  std::string pathB = ResolvedName(b);
  // One path is one file when it exists and one name when it does not.
  if (pathA == pathB) return true;
  if (const NameCache::Status stA = names_->StatusOf(pathA); stA.exists) {
    const NameCache::Status stB = names_->StatusOf(pathB);
    if (stB.exists) return stA.device == stB.device && stA.inode == stB.inode;
  }
  std::string givenA(a), givenB(b);
  for (char& c : givenA) c = c == '\\' ? '/' : c;
  for (char& c : givenB) c = c == '\\' ? '/' : c;
  return EqualNoCase(givenA, givenB) || EqualNoCase(pathA, pathB);
}

EntryKind PosixFileSystem::Lookup(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return EntryKind::kNone;
  const NameCache::Status status = names_->StatusOf(ResolvedName(name));
  if (!status.exists) return EntryKind::kNone;
  return status.directory ? EntryKind::kDirectory : EntryKind::kFile;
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
