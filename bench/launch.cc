// Runs one program COUNT times in a row (default once) and prints what the operating system
// measured for the loop, on one line:
//   wall-microseconds user-microseconds system-microseconds peak-rss-kilobytes exit-status
//   page-faults
// Times and page faults (minor and major) are totals over the loop, the peak RSS is the largest
// of any run, the status is the first that was not 0. Standard input and output of the program are /dev/null, as in an
// unattended run.
//
//   vek-bench-launch [-n COUNT] PROGRAM ARGUMENTS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long Microseconds(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  long count = 1;
  if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
    count = std::strtol(argv[2], nullptr, 10);
    first = 3;
  }
  if (argc <= first || count < 1) {
    std::fprintf(stderr, "usage: vek-bench-launch [-n COUNT] PROGRAM ARGUMENTS...\n");
    return 2;
  }
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) {
    std::perror("vek-bench-launch: /dev/null");
    return 1;
  }
  long long user = 0, system = 0, faults = 0;
  long peak = 0;
  int worst = 0;
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid < 0) {
      std::perror("vek-bench-launch: fork");
      return 1;
    }
    if (pid == 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      execv(argv[first], argv + first);
      std::perror("vek-bench-launch: exec");
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
      std::perror("vek-bench-launch: wait4");
      return 1;
    }
    user += Microseconds(usage.ru_utime);
    system += Microseconds(usage.ru_stime);
    if (usage.ru_maxrss > peak) peak = usage.ru_maxrss;
    faults += usage.ru_minflt + usage.ru_majflt;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (worst == 0) worst = code;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long long wall =
      (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
  std::printf("%lld %lld %lld %ld %d %lld\n", wall, user, system, peak, worst, faults);
  return 0;
}
