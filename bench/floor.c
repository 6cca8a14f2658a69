/* The floor of one vek run: the file work a run that never damages a file cannot avoid, each
 * operation once, with no editing logic, in a static C program (no C++ runtime to load).
 *
 *   vek-floor COMMANDS SOURCE TEMPORARY TBYTES REPORT RBYTES CREATED CBYTES CONSOLE [STEP]...
 *   STEP: -r FILE (an import or library file read) | -x FILE BYTES (an export file written)
 *
 * In the order a run goes: read the command file; create and lock the temporary file; empty the
 * report; clear the earlier created file; read the source; read and write what the instructions
 * name (export files under a temporary name renamed over their names); write the report and the
 * temporary bytes; write the created file under a temporary name and rename it over its name;
 * remove the temporary file; write the console bytes. vek-make-sceneries writes the arguments of
 * every benchmark run from the bytes that run wrote (plans/NAME.FLOOR). */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

/* Large enough for any scenery, report or command file of a run; pages never touched cost
 * nothing. */
static unsigned char bytes[4 << 20];

static void fail(const char *what) {
  fprintf(stderr, "vek-floor: %s: %s\n", what, strerror(errno));
  exit(1);
}

static long count(const char *text) {
  char *end = NULL;
  long n = strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || n < 0 || n > (long)sizeof bytes) {
    errno = EINVAL;
    fail(text);
  }
  return n;
}

static void put(int fd, long n, const char *name) {
  for (long done = 0; done < n;) {
    ssize_t w = write(fd, bytes + done, (size_t)(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) fail(name);
    done += w;
  }
}

/* One open, one size query, one read. */
static void take(const char *name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(name);
  if (st.st_size > (off_t)sizeof bytes) {
    errno = EFBIG;
    fail(name);
  }
  if (st.st_size > 0 && read(fd, bytes, (size_t)st.st_size) != st.st_size) fail(name);
  close(fd);
}

/* Written whole under a name of its own beside name, then renamed over it. */
static void replace(const char *name, long n) {
  char side[4096];
  if (snprintf(side, sizeof side, "%s.new", name) >= (int)sizeof side) {
    errno = ENAMETOOLONG;
    fail(name);
  }
  int fd = open(side, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(side);
  put(fd, n, side);
  if (close(fd) != 0) fail(side);
  if (rename(side, name) != 0) fail(name);
}

int main(int argc, char **argv) {
  if (argc < 10) {
    fprintf(stderr,
            "usage: vek-floor COMMANDS SOURCE TEMPORARY TBYTES REPORT RBYTES CREATED CBYTES "
            "CONSOLE [-r FILE | -x FILE BYTES]...\n");
    return 2;
  }
  const char *temporaryName = argv[3], *reportName = argv[5], *createdName = argv[7];
  const long temporaryBytes = count(argv[4]), reportBytes = count(argv[6]);
  const long createdBytes = count(argv[8]), consoleBytes = count(argv[9]);

  take(argv[1]);
  int temporary = open(temporaryName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (temporary < 0) fail(temporaryName);
  if (flock(temporary, LOCK_EX | LOCK_NB) != 0) fail(temporaryName);
  int report = open(reportName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (report < 0) fail(reportName);
  if (unlink(createdName) != 0 && errno != ENOENT) fail(createdName);
  take(argv[2]);

  for (int i = 10; i < argc; ++i) {
    if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
      take(argv[++i]);
    } else if (strcmp(argv[i], "-x") == 0 && i + 2 < argc) {
      replace(argv[i + 1], count(argv[i + 2]));
      i += 2;
    } else {
      errno = EINVAL;
      fail(argv[i]);
    }
  }

  put(report, reportBytes, reportName);
  if (close(report) != 0) fail(reportName);
  if (temporaryBytes > 0 && pwrite(temporary, bytes, (size_t)temporaryBytes, 0) != temporaryBytes)
    fail(temporaryName);
  replace(createdName, createdBytes);
  if (unlink(temporaryName) != 0) fail(temporaryName);
  close(temporary);
  put(STDOUT_FILENO, consoleBytes, "standard output");
  return 0;
}
