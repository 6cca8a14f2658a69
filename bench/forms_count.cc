// Formats the numbers of a maximal report run, the way the report channel writes them, with
// today's forms or with the plain reference forms kept in the test kit, so that callgrind can
// count the instructions of each:
//
//   valgrind --tool=callgrind vek-forms-count {none|new|reference}
//
// The instructions of "none" (the values made but not formatted) are the overhead to subtract.
// The values: 21,000 integers as the report writes them (element numbers, ranges, colours,
// record bytes), 6,000 coordinates in 1/65536 steps and 3,000 page offsets.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/text.h"
#include "scenery/encoding.h"
#include "testkit/reference_forms.h"

namespace {

volatile size_t sink = 0;

void Use(const char* text, size_t size) {
  sink = sink + size + static_cast<unsigned char>(text[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek-forms-count {none|new|reference}\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool fresh = mode == "new", reference = mode == "reference";
  char block[vek::kFormRoom] = {};
  for (int64_t k = 0; k < 3000; ++k) {
    const int32_t i = static_cast<int32_t>(k);
    const int32_t ints[7] = {1 + i % 600, 100 + i % 300, i % 16, 62, (i * 7) % 90, i % 256, 0};
    for (int32_t n : ints) {
      if (fresh) {
        Use(block, static_cast<size_t>(vek::PutIntegerForm(n, block) - block));
      } else if (reference) {
        const std::string s = vek::reference::IntegerForm(n);
        Use(s.data(), s.size());
      } else {
        Use(block, static_cast<size_t>(n));
      }
    }
    // Coordinates in 1/65536 steps, as the report has them.
    const int64_t north = 16000 * 65536 + k * 40503 % 65536000;
    const int64_t east = 16400 * 65536 + k * 2654435 % 65536000;
    for (int64_t steps : {north, east}) {
      if (fresh) {
        Use(block, static_cast<size_t>(vek::PutGridPictureField(steps, block) - block));
      } else if (reference) {
        const std::string s = vek::reference::PictureField(static_cast<double>(steps) / 65536.0);
        Use(s.data(), s.size());
      } else {
        Use(block, static_cast<size_t>(steps));
      }
    }
    const uint32_t position = static_cast<uint32_t>(k * 21);
    const float page = vek::PageOffset(position);
    if (fresh) {
      Use(block, static_cast<size_t>(vek::PutPageOffsetForm(position, block) - block));
    } else if (reference) {
      const std::string s = vek::reference::SingleForm(page);
      Use(s.data(), s.size());
    } else {
      Use(block, static_cast<size_t>(page));
    }
  }
  return 0;
}
