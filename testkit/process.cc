/*
 * Starts a program as a real child process and collects what a test can observe of it: exit status
 * or signal, both output streams and peak memory. RunProcess wires three pipes, forks, feeds the
 * input, then polls both outputs until they end or time runs out, and reaps the child last.
 * TemporaryDirectory gives such runs a directory on disk.
 */
#include "testkit/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vek::testing {

namespace {

// Retries after a signal and goes on after a short write; any other error, such as a closed pipe,
// silently drops the rest.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  ProcessResult result;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  // execv takes writable char pointers; they point into these copies, which are complete before
  // the fork.
  std::vector<std::string> copies = options.args;
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own process may ignore SIGPIPE; the child starts with the defaults.
  pid_t pid = fork();
  if (pid == 0) {
    if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
        dup2(err[1], STDERR_FILENO) < 0 || chdir(options.directory.c_str()) != 0) {
      _exit(127);
    }
    // The child keeps its pipes as descriptors 0, 1 and 2. With a copy of in[1] left open it would
    // wait for the end of its own input forever.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // An ignored signal stays ignored across exec, so each is reset first.
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) std::signal(s, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                   static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held these write ends, its reads would never report the end of output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Ignored here, so that feeding a child that has gone does not end the test.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(in[1], options.input);
  const bool keepInputOpen = options.keepInputOpen || options.reply;
  if (!keepInputOpen) close(in[1]);
  int outFd = out[0], errFd = err[0];
  char buffer[4096];
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  while (outFd >= 0 || errFd >= 0) {
    // poll skips a negative descriptor and clears its revents, so a stream closed earlier needs no
    // special case.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    const int ready = poll(fds, 2, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << program << " still ran after " << options.timeoutSeconds << " s";
        kill(pid, SIGKILL);
        break;
      }
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? outFd : errFd;
      if (fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fd);
        fd = -1;
        continue;
      }
      std::string& text = i == 0 ? result.output : result.errors;
      text.append(buffer, static_cast<size_t>(n));
      // With outputToRead 100, 60 bytes held and 80 arriving, the text is cut from 140 to 100 and
      // the pipe closed; a child that writes on gets SIGPIPE. The callbacks below see the cut
      // text.
      if (i == 0 && options.outputToRead >= 0 &&
          static_cast<long long>(text.size()) >= options.outputToRead) {
        text.resize(static_cast<size_t>(options.outputToRead));
        close(fd);
        fd = -1;
      }
      if (i == 0 && options.onOutput) options.onOutput(pid, text);
      if (i == 0 && options.reply) WriteAll(in[1], options.reply(text));
    }
  }
  if (keepInputOpen) close(in[1]);
  for (int fd : {outFd, errFd}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone. After a signal exitStatus stays -1, and after a
  // normal exit signal stays 0.
  if (wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.maxResidentKiB = usage.ru_maxrss;
  }
  // Restored only now, because the reply writes in the loop also need SIGPIPE ignored.
  sigaction(SIGPIPE, &previous, nullptr);
  return result;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vek-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TemporaryDirectory::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream(*this / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> TemporaryDirectory::Read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::vector<std::string> TemporaryDirectory::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vek::testing
