// The I/O floor of a run: what any program doing the same job must do at least, with no editing
// logic. It starts like vek (a C++ program on the same runtime), reads each input file with one
// read, writes the same number of bytes to each output file in buffered 64 KiB blocks, writes
// the console bytes to standard output, and removes the files the run removed.
//
//   vek-io-floor -r FILE... -w FILE:BYTES... -c BYTES -d FILE...
//
// The arguments are taken in order; vek-make-sceneries writes them for every run (NAME.FLOOR).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 64 * 1024;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "vek-io-floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::vector<uint8_t> ReadWhole(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(name);
  struct stat st {};
  if (fstat(fd, &st) != 0) Die(name);
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  ssize_t n = ::read(fd, bytes.data(), bytes.size());
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) Die(name);
  ::close(fd);
  return bytes;
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& name) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die(name);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The bytes written: what was read, repeated; the contents do not change the cost.
  std::vector<uint8_t> block(kBlock, 0x3E);
  size_t filled = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "-r") {
      std::vector<uint8_t> bytes = ReadWhole(value);
      for (size_t k = 0; filled < kBlock && k < bytes.size(); ++k) block[filled++] = bytes[k];
    } else if (flag == "-w" || flag == "-c") {
      std::string name = "standard output";
      uint64_t size = 0;
      int fd = STDOUT_FILENO;
      if (flag == "-w") {
        size_t colon = value.rfind(':');
        if (colon == std::string::npos) Die("bad argument " + value);
        name = value.substr(0, colon);
        size = std::strtoull(value.c_str() + colon + 1, nullptr, 10);
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) Die(name);
      } else {
        size = std::strtoull(value.c_str(), nullptr, 10);
      }
      // The console is written in the blocks vek's console buffer uses.
      const size_t unit = flag == "-c" ? 8192 : kBlock;
      for (uint64_t done = 0; done < size;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(unit, size - done));
        WriteAll(fd, block.data(), n, name);
        done += n;
      }
      if (fd != STDOUT_FILENO && ::close(fd) != 0) Die(name);
    } else if (flag == "-d") {
      if (::unlink(value.c_str()) != 0) Die(value);
    } else {
      errno = EINVAL;
      Die("unknown flag " + flag);
    }
  }
  return 0;
}
