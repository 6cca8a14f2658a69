// Files that are read go through a buffer; every read must still return exactly the bytes a
// direct read at that moment would, also after writes through the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "testkit/process.h"

namespace vek {
namespace {

class PosixReadBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Larger than the buffer, with no two neighbouring bytes alike.
    for (size_t i = 0; i < 40000; ++i) content_.push_back(static_cast<uint8_t>(i * 7 + i / 251));
    std::ofstream(Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(content_.data()),
               static_cast<std::streamsize>(content_.size()));
  }
  std::string Path() const { return directory_ / "data.bin"; }

  // Reads size bytes at position and checks them against the expected content.
  void ExpectRead(File& file, uint64_t position, size_t size) {
    std::vector<uint8_t> out(size, 0xEE);
    size_t got = 99;
    ASSERT_EQ(file.ReadAt(position, out, &got), FileError::kNone);
    const size_t available = position < content_.size() ? content_.size() - position : 0;
    ASSERT_EQ(got, std::min(size, available)) << "at " << position << " for " << size;
    for (size_t i = 0; i < got; ++i) {
      ASSERT_EQ(out[i], content_[position + i]) << "byte " << position + i;
    }
  }

  testing::TemporaryDirectory directory_;
  std::vector<uint8_t> content_;
  PosixFileSystem fs_;
};

struct Read {
  uint64_t position;
  size_t size;
};

// Forward walks, steps back, reads across the buffer's end, at and past the end of the file,
// empty reads and reads larger than the buffer.
const Read kReads[] = {{8, 2},        {0, 34},    {50, 58},    {16380, 10}, {16390, 28},
                       {100, 16384},  {5, 40000}, {39990, 58}, {40000, 4},  {45000, 8},
                       {20000, 0},    {0, 0},     {39999, 1},  {12, 20000}, {32760, 58},
                       {32700, 7300}, {3, 16383}, {16386, 58}, {0, 1},      {39000, 16384}};

TEST_F(PosixReadBufferTest, ReadsMatchTheFileInAnyOrder) {
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kUpdate}) {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.Open(Path(), mode, &file), FileError::kNone);
    for (const Read& r : kReads) ExpectRead(*file, r.position, r.size);
  }
}

TEST_F(PosixReadBufferTest, WritesThroughTheFileAreReadBack) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.Open(Path(), OpenMode::kUpdate, &file), FileError::kNone);
  struct Write {
    uint64_t position;
    std::vector<uint8_t> bytes;
  };
  const Write writes[] = {
      {100, {1, 2, 3, 4}},          // inside the buffered bytes
      {39998, {9, 8, 7, 6, 5, 4}},  // across the end: the file grows
      {40004, {42}},                // past the end seen when the buffer was filled
      {16383, {11, 12, 13}},        // across the buffer's end
  };
  for (const Write& w : writes) {
    // The buffer holds the bytes about to be written, up to the end of the file where it reaches.
    ExpectRead(*file, w.position - 60, 58);
    ASSERT_EQ(file->WriteAt(w.position, w.bytes), FileError::kNone);
    if (content_.size() < w.position + w.bytes.size()) content_.resize(w.position + w.bytes.size());
    std::copy(w.bytes.begin(), w.bytes.end(),
              content_.begin() + static_cast<ptrdiff_t>(w.position));
    ExpectRead(*file, w.position - 2, w.bytes.size() + 8);
    for (const Read& r : kReads) ExpectRead(*file, r.position, r.size);
  }
}

}  // namespace
}  // namespace vek
