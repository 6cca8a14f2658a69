// Every file of every fuzz target's corpus (the seeds and each input a fuzzer run kept, findings
// included) replayed through the target: each must hold every promise the target checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace vek {
namespace {

struct Target {
  // Both the subdirectory of VEK_CORPUS_DIR and the suffix of the test's name, so it must be
  // unique and hold only letters, digits or underscores.
  const char* name;
  int (*function)(const uint8_t*, size_t);
};

constexpr Target kTargets[] = {
    {"items", FuzzCommandFile}, {"text", FuzzNumberText},          {"report", FuzzReportWalk},
    {"run", FuzzWholeRun},      {"library", FuzzLibraryPlacement}, {"import", FuzzImport},
    {"posix", FuzzPosixReads},  {"assemble", FuzzAssemble},
#ifdef VEK_LSP
    {"lsp", FuzzMessageReader},
#endif
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryInputKeepsThePromise) {
  const std::filesystem::path directory = std::filesystem::path(VEK_CORPUS_DIR) / GetParam().name;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // directory_iterator gives no fixed order; sorting makes failures come in the same order on each
  // run.
  std::sort(files.begin(), files.end());
  // Without this an empty corpus would pass with nothing replayed.
  ASSERT_FALSE(files.empty()) << "no corpus in " << directory;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // EXPECT rather than ASSERT, so one failing input does not hide those after it.
    EXPECT_EQ(GetParam().function(bytes.data(), bytes.size()), 0) << file.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vek
