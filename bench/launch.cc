// Runs one program and prints what the operating system measured for it, on one line:
//   wall-microseconds user-microseconds system-microseconds peak-rss-kilobytes exit-status
// Standard input and output of the program are /dev/null, as in an unattended run.
//
//   vek-bench-launch PROGRAM ARGUMENTS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

long long Microseconds(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vek-bench-launch PROGRAM ARGUMENTS...\n");
    return 2;
  }
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("vek-bench-launch: fork");
    return 1;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    execv(argv[1], argv + 1);
    std::perror("vek-bench-launch: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("vek-bench-launch: wait4");
    return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long long wall =
      (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
  std::printf("%lld %lld %lld %ld %d\n", wall, Microseconds(usage.ru_utime),
              Microseconds(usage.ru_stime), usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
