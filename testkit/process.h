// The real program run as a child process, for what only a process shows: signals, pipes, file
// size limits, peak memory and the files of a real directory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vek::testing {

struct ProcessOptions {
  std::string directory;          // the working directory of the child
  std::vector<std::string> args;  // after the program name
  std::string input;              // standard input; closed after it unless keepInputOpen
  bool keepInputOpen = false;     // a question waits for an answer that does not come
  long long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, when not negative
  // Standard output is read up to this many bytes, then its pipe is closed; negative: all.
  long long outputToRead = -1;
  // Called with the output so far whenever more arrives; a signal may be sent from here.
  std::function<void(pid_t, const std::string&)> onOutput;
  // Called likewise, after onOutput; what it returns is written to standard input, which stays
  // open until the child's output ends. A question is answered from here once it is shown.
  std::function<std::string(const std::string&)> reply;
  // A child still running then is killed, and the test fails instead of hanging.
  int timeoutSeconds = 120;
};

struct ProcessResult {
  int exitStatus = -1;  // when the child exited
  int signal = 0;       // when a signal ended it
  std::string output;
  std::string errors;
  long maxResidentKiB = 0;
};

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// A fresh directory under the system's temporary directory, removed with its contents.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void Write(const std::string& name, std::string_view bytes) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  std::vector<std::string> Entries() const;  // sorted

 private:
  std::string path_;
};

}  // namespace vek::testing
