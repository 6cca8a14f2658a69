// Each file of a run named by an entry of each kind, through the real program in a directory of
// its own: what the run does, what it says, and what every file holds afterwards. A run replaces
// or removes only regular files and links it may replace; it writes devices in place, never
// writes through a link, and never waits on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "scenery/layout.h"
#include "testkit/builder.h"
#include "testkit/harness.h"
#include "testkit/process.h"
#include "tools/map.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::TemporaryDirectory;

// A polygon (30 bytes), a river, a road (30) and a building (40); the edited form is what the
// job below makes of it: the polygon's range 64, and the imported road and the placed building
// at the ends of their classes.
Bytes Scenery(bool edited) {
  SceneryBuilder b;
  b.Centre(16400.0, 16500.0).Vor("113.90", 16400.0, 16500.0);
  b.Polygon(3, edited ? 64 : 128, 30);
  b.River(4, 128, 25);
  b.Road(128, 30);
  if (edited) b.Raw(kRoadClass, ElementRecord(kRoadClass, {.range = 5, .length = 30}));
  b.Building(128, 40);
  if (edited) b.Raw(kBuildingClass, ElementRecord(kBuildingClass, {.length = 40}));
  return b.Build();
}

// Slots: report 5, export 10, import 14, lib 19, save 21.
const std::string kJob =
    testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "setrange", "2",
                          "1",     "64",    "export", "E.EXP", "2",      "1",        "import",
                          "I.EXP", "4",     "type",   "9",     "lib",    "LIB.BGL",  "save"});

enum class Role { kCommand, kSource, kImport, kLibrary, kReport, kCreated, kExport };
enum class Kind {
  kRegular,
  kMissing,
  kLinkToFile,
  kDanglingLink,
  kLinkToDevice,
  kLinkLoop,
  kDevice,
  kFifo,
  kDirectory
};

const char* NameOf(Role role) {
  switch (role) {
    case Role::kCommand:
      return "JOBS.DAT";
    case Role::kSource:
      return "A.SCN";
    case Role::kImport:
      return "I.EXP";
    case Role::kLibrary:
      return "LIB.BGL";
    case Role::kReport:
      return "JOBS.RPT";
    case Role::kCreated:
      return "B.SCN";
    case Role::kExport:
      return "E.EXP";
  }
  return "";
}

const char* KindName(Kind kind) {
  static const char* const kNames[] = {
      "regular file", "missing",          "link to a file", "dangling link", "link to a device",
      "link loop",    "character device", "FIFO",           "directory"};
  return kNames[static_cast<int>(kind)];
}

bool IsInput(Role role) { return role <= Role::kLibrary; }

Bytes InputBytes(Role role) {
  switch (role) {
    case Role::kCommand:
      return Bytes(kJob.begin(), kJob.end());
    case Role::kSource:
      return Scenery(false);
    case Role::kImport:
      return ElementRecord(kRoadClass, {.range = 5, .length = 30});
    case Role::kLibrary:
      return LibraryObject(ElementRecord(kBuildingClass, {.length = 40}), {});
    default:
      return {};
  }
}

const Bytes kVictim = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
const Bytes kOld = {'o', 'l', 'd'};

// The stop notice of a run whose role file is of the kind, or "" for a run that ends normally.
std::string NoticeFor(Role role, Kind kind) {
  const bool fine = kind == Kind::kRegular || kind == Kind::kLinkToFile ||
                    (!IsInput(role) && (kind == Kind::kMissing || kind == Kind::kDanglingLink ||
                                        kind == Kind::kDevice));
  if (fine) return "";
  const bool missing = kind == Kind::kMissing || kind == Kind::kDanglingLink;
  switch (role) {
    case Role::kCommand:
      return missing ? "File not found while reading JOBS.DAT"
                     : "Path/File access error while reading JOBS.DAT";
    case Role::kSource:
      return missing ? "STOP at Ref: 5 (report)" : "Path/File access error at Ref: 5 (report)";
    case Role::kImport:
      return missing ? "File not found at Ref: 14 (import)"
                     : "Path/File access error at Ref: 14 (import)";
    case Role::kLibrary:
      return missing ? "STOP at Ref: 19 (lib)" : "Path/File access error at Ref: 19 (lib)";
    case Role::kReport:
    case Role::kCreated:
      return "Path/File access error at Ref: 5 (report)";
    case Role::kExport:
      return "Path/File access error at Ref: 10 (export)";
  }
  return "?";
}

testing::ProcessResult RunJob(const TemporaryDirectory& dir) {
  testing::ProcessOptions options;
  options.directory = dir.path();
  options.args = {"JOBS"};
  return testing::RunProcess(VEK_BINARY, options);
}

class FileKindsTest : public ::testing::Test {
 protected:
  // Lays out every file of the job, the one of role as an entry of kind; false when the kind
  // cannot be made here.
  bool Prepare(const TemporaryDirectory& dir, Role role, Kind kind) {
    fs::create_directory(dir / "keep");
    dir.Write("keep/VICTIM.TXT", kVictim);
    if (mknod((dir / "keep/NUL").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
    for (Role r : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary}) {
      if (r != role) dir.Write(NameOf(r), InputBytes(r));
    }
    const std::string name = dir / NameOf(role);
    switch (kind) {
      case Kind::kRegular:
        dir.Write(NameOf(role), IsInput(role) ? InputBytes(role) : kOld);
        break;
      case Kind::kMissing:
        break;
      case Kind::kLinkToFile:
        if (IsInput(role)) {
          dir.Write("keep/INPUT", InputBytes(role));
          fs::create_symlink("keep/INPUT", name);
        } else {
          fs::create_symlink("keep/VICTIM.TXT", name);
        }
        break;
      case Kind::kDanglingLink:
        fs::create_symlink("keep/NOWHERE", name);
        break;
      case Kind::kLinkToDevice:
        fs::create_symlink("keep/NUL", name);
        break;
      case Kind::kLinkLoop:
        fs::create_symlink(NameOf(role), name);
        break;
      case Kind::kDevice:
        return mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
      case Kind::kFifo:
        return mkfifo(name.c_str(), 0666) == 0;
      case Kind::kDirectory:
        fs::create_directory(name);
        break;
    }
    return true;
  }

  // The entry of role is still the kind it was made as, with what it held.
  void ExpectUnchanged(const TemporaryDirectory& dir, Role role, Kind kind,
                       const std::string& what) {
    const fs::path name = dir / NameOf(role);
    const fs::file_status status = fs::symlink_status(name);
    switch (kind) {
      case Kind::kRegular:
        EXPECT_EQ(dir.Read(NameOf(role)), IsInput(role) ? InputBytes(role) : kOld) << what;
        break;
      case Kind::kMissing:
        EXPECT_FALSE(fs::exists(status)) << what;
        break;
      case Kind::kLinkToFile:
      case Kind::kDanglingLink:
      case Kind::kLinkToDevice:
      case Kind::kLinkLoop:
        EXPECT_TRUE(fs::is_symlink(status)) << what;
        break;
      case Kind::kDevice:
        EXPECT_TRUE(fs::is_character_file(status)) << what;
        break;
      case Kind::kFifo:
        EXPECT_TRUE(fs::is_fifo(status)) << what;
        break;
      case Kind::kDirectory:
        EXPECT_TRUE(fs::is_directory(status) && fs::is_empty(name)) << what;
        break;
    }
  }
};

TEST_F(FileKindsTest, EveryRoleNamedByEveryKindOfEntry) {
  // The report of the job run on regular files, for the runs that end normally.
  Bytes report;
  {
    TemporaryDirectory dir;
    if (!Prepare(dir, Role::kCreated, Kind::kMissing)) {
      GTEST_SKIP() << "devices cannot be made here (mknod not allowed)";
    }
    const testing::ProcessResult r = RunJob(dir);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    report = dir.Read("JOBS.RPT");
    ASSERT_FALSE(report.empty());
  }
  const Bytes created = Scenery(true);
  const Bytes exported = testing::Record(created, kPolygonClass, 1);

  for (Role role : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary, Role::kReport,
                    Role::kCreated, Role::kExport}) {
    for (int k = 0; k <= static_cast<int>(Kind::kDirectory); ++k) {
      const Kind kind = static_cast<Kind>(k);
      const std::string what = std::string(NameOf(role)) + " as " + KindName(kind);
      TemporaryDirectory dir;
      ASSERT_TRUE(Prepare(dir, role, kind)) << what << ": cannot be made";
      const testing::ProcessResult r = RunJob(dir);
      const std::string notice = NoticeFor(role, kind);
      const std::vector<std::string> lines = testing::SplitLines(r.output);
      ASSERT_FALSE(lines.empty()) << what;
      if (notice.empty()) {
        EXPECT_EQ(r.exitStatus, 0) << what << "\n" << r.output;
      } else {
        EXPECT_EQ(r.exitStatus, 1) << what;
        EXPECT_EQ(lines.back(), notice) << what << "\n" << r.output;
      }

      // Links are never written through, and no unfinished file is left.
      EXPECT_EQ(dir.Read("keep/VICTIM.TXT"), kVictim) << what;
      EXPECT_TRUE(fs::is_character_file(dir / "keep/NUL")) << what;
      for (const std::string& entry : dir.Entries()) {
        EXPECT_EQ(entry.find(".vek-"), std::string::npos) << what << ": " << entry << " left";
      }
      for (Role input : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary}) {
        if (input != role) {
          EXPECT_EQ(dir.Read(NameOf(input)), InputBytes(input)) << what;
        }
      }
      if (IsInput(role)) ExpectUnchanged(dir, role, kind, what);

      // The files the run writes: replaced by regular files, or written in place on a device.
      const bool device = kind == Kind::kDevice;
      auto expectWritten = [&](Role output, const Bytes& bytes) {
        const fs::path name = dir / NameOf(output);
        if (output == role && device) {
          EXPECT_TRUE(fs::is_character_file(fs::symlink_status(name))) << what;
        } else {
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << what << ": " << name;
          EXPECT_EQ(dir.Read(NameOf(output)), bytes) << what << ": " << name;
        }
      };
      if (notice.empty()) {
        expectWritten(Role::kReport, report);
        expectWritten(Role::kCreated, created);
        expectWritten(Role::kExport, exported);
        EXPECT_FALSE(fs::exists(dir / "vek.xxx")) << what;
      } else if (!IsInput(role)) {
        ExpectUnchanged(dir, role, kind, what);
      }
    }
  }
}

// A map drawn onto a full device fails with "Disk full" and leaves the device in place; a map
// drawn over a link replaces the link, not the file it points to.
TEST(MapFileKindsTest, DeviceStaysAndLinkTargetIsKept) {
  TemporaryDirectory dir;
  dir.Write("A.SCN", Scenery(false));
  if (mknod((dir / "FULL").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "devices cannot be made here (mknod not allowed)";
  }
  dir.Write("VICTIM.TXT", kVictim);
  fs::create_symlink("VICTIM.TXT", dir / "LINK.svg");
  PosixFileSystem files;
  const std::string scenery = dir / "A.SCN";
  for (const std::string& map : {dir / "FULL", dir / "LINK.svg"}) {
    const std::string_view args[] = {scenery, map};
    std::string out, errors;
    const int status = RunMapCommand(args, files, out, errors);
    if (map.ends_with("FULL")) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(errors, "vek-map: " + map + ": disk full\n");
      EXPECT_TRUE(fs::is_character_file(fs::symlink_status(map)));
    } else {
      EXPECT_EQ(status, 0) << errors;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(map)));
      EXPECT_EQ(dir.Read("VICTIM.TXT"), kVictim);
    }
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.SCN", "FULL", "LINK.svg", "VICTIM.TXT"}));
}

}  // namespace
}  // namespace vek
