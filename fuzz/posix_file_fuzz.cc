// Fuzz target: reads and writes through a file of the POSIX file system, which reads through a
// buffer, against a plain copy of what the file must hold. Every read returns exactly the bytes
// a direct read would at that moment.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "fuzz/fuzz_support.h"

namespace vek {

namespace {

// One file for the whole process, removed when it ends.
struct ScratchFile {
  ScratchFile() {
    char pattern[] = "/tmp/vek-posix-fuzz-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    path = pattern;
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};

uint8_t PatternByte(size_t i, uint8_t seed) { return static_cast<uint8_t>(i * 7 + i / 251 + seed); }

}  // namespace

// Two bytes give the starting length (up to 40,000 bytes, more than two read buffers) and a
// seed for its contents; then each step is 5 bytes: 0 or 1 reads (position, length up to
// 20,000), 2 writes (position, length up to 1,020), 3 reads the whole file at once.
int FuzzPosixReads(const uint8_t* data, size_t size) {
  static ScratchFile scratch;
  if (size < 2) return 0;
  std::vector<uint8_t> model((static_cast<size_t>(data[0]) << 8 | data[1]) % 40001);
  for (size_t i = 0; i < model.size(); ++i) model[i] = PatternByte(i, data[0]);
  {
    FILE* out = std::fopen(scratch.path.c_str(), "wb");
    if (out == nullptr) return fuzz::Broken("no scratch file");
    if (!model.empty()) std::fwrite(model.data(), 1, model.size(), out);
    std::fclose(out);
  }
  PosixFileSystem files;
  std::unique_ptr<File> file;
  if (files.Open(scratch.path, OpenMode::kUpdate, &file) != FileError::kNone) {
    return fuzz::Broken("scratch file does not open");
  }
  std::vector<uint8_t> out;
  for (size_t at = 2; at + 5 <= size; at += 5) {
    const uint8_t kind = data[at] % 4;
    const size_t position = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
    const size_t count = static_cast<size_t>(data[at + 3]) << 8 | data[at + 4];
    if (kind == 2) {
      std::vector<uint8_t> bytes(count % 1021);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = PatternByte(i, data[at + 3]);
      if (file->WriteAt(position, bytes) != FileError::kNone) return fuzz::Broken("write failed");
      // Writing nothing does not make the file longer.
      if (bytes.empty()) continue;
      if (model.size() < position + bytes.size()) model.resize(position + bytes.size());
      std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<ptrdiff_t>(position));
      continue;
    }
    const size_t wanted = kind == 3 ? model.size() + 1 : count % 20001;
    const size_t from = kind == 3 ? 0 : position;
    out.assign(wanted, 0xEE);
    size_t got = 0;
    if (file->ReadAt(from, out, &got) != FileError::kNone) return fuzz::Broken("read failed");
    const size_t available = from < model.size() ? model.size() - from : 0;
    if (got != std::min(wanted, available)) return fuzz::Broken("read returned another length");
    if (!std::equal(out.begin(), out.begin() + static_cast<ptrdiff_t>(got),
                    model.begin() + static_cast<ptrdiff_t>(std::min(from, model.size())))) {
      return fuzz::Broken("read returned other bytes");
    }
  }
  return file->Close() == FileError::kNone ? 0 : fuzz::Broken("close failed");
}

}  // namespace vek

#ifdef VEK_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vek::FuzzPosixReads(data, size) != 0) __builtin_trap();
  return 0;
}
#endif
