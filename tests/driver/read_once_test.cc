// A run on the real file system reads an import or library file once: each import of it adds
// what the file held when the run first read it, however it changes behind the run's back, until
// the run itself writes that name or waits for a typed answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/process.h"

namespace vek {
namespace {

using Bytes = std::vector<uint8_t>;

// The real file system, with a look-in before each file is opened for reading.
class WatchedFileSystem : public PosixFileSystem {
 public:
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override {
    if (mode == OpenMode::kRead) beforeRead(std::string(name));
    return PosixFileSystem::Open(name, mode, file);
  }
  std::function<void(const std::string&)> beforeRead = [](const std::string&) {};
};

Bytes Road(int16_t range) { return ElementRecord(kRoadClass, {.range = range, .length = 30}); }

TEST(ReadOnceTest, AnImportFileIsReadOnceUntilTheRunWritesItOrAnAnswerComes) {
  testing::TemporaryDirectory dir;
  const Bytes source = SceneryBuilder().Centre(16400.0, 16500.0).Road(128, 30).Polygon(3).Build();
  dir.Write("A.SCN", source);
  const std::string imported = dir / "I.EXP";
  // Slots: imports at 9, 12, 18 and 26; the export at 14 writes the import file's name.
  dir.Write("JOBS.DAT", testing::CommandFile({"outdir", dir.path() + "/", "indir",
                                              dir.path() + "/", "input", "A.SCN", "output",
                                              "B.SCN", "report", "import", imported, "4",
                                              "import", imported, "4", "export", imported, "4",
                                              "1", "import", imported, "4", "delete", "2", "1",
                                              "save", "import", imported, "4", "save"}));
  WatchedFileSystem files;
  int reads = 0;
  // Before each import the file changes behind the run's back, but before the one after the
  // export (which wrote it) and before the one after the typed answer (which saw the change).
  const int16_t versions[] = {11, 22, 0, 33};
  files.beforeRead = [&](const std::string& name) {
    if (name != imported) return;
    const int16_t range = versions[reads++];
    if (range != 0) dir.Write("I.EXP", Road(range));
  };
  ScriptedConsole console;
  console.answers = {"y", "y"};
  const testing::RunResult result = testing::RunCommandLine(files, dir / "JOBS", &console);
  ASSERT_EQ(result.status, 0) << result.console;
  EXPECT_EQ(reads, 4);
  // The roads: the source's, the first version twice, the source's again as exported, the last
  // version; the polygon deleted.
  const Bytes sourceRoad = testing::Record(source, kRoadClass, 1);
  SceneryBuilder created;
  created.Centre(16400.0, 16500.0).Raw(kRoadClass, sourceRoad);
  for (const Bytes& road : {Road(11), Road(11), sourceRoad, Road(33)}) {
    created.Raw(kRoadClass, road);
  }
  EXPECT_EQ(dir.Read("B.SCN"), created.Build());
}

}  // namespace
}  // namespace vek
