// Each file of a run named by an entry of each kind, through the real program in a directory of
// its own: what the run does, what it says, and what every file holds afterwards. A run replaces
// or removes only regular files and links it may replace; it writes devices in place, never
// writes through a link, and never waits on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "run/run.h"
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

enum class Role { kCommand, kSource, kImport, kLibrary, kReport, kCreated, kExport, kTemporary };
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
    case Role::kTemporary:
      return "vek.xxx";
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
    case Role::kTemporary:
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

void WriteInputs(const TemporaryDirectory& dir) {
  for (Role r : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary}) {
    dir.Write(NameOf(r), InputBytes(r));
  }
}

// The report of the job on regular files.
Bytes ReferenceReport() {
  TemporaryDirectory dir;
  WriteInputs(dir);
  EXPECT_EQ(RunJob(dir).exitStatus, 0);
  return dir.Read("JOBS.RPT");
}

// What the names of a run hold; nullopt: no entry.
using Contents = std::map<std::string, std::optional<Bytes>>;

Contents ContentsOf(const TemporaryDirectory& dir) {
  Contents contents;
  for (Role r : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary, Role::kReport,
                 Role::kCreated, Role::kExport, Role::kTemporary}) {
    const std::string name = NameOf(r);
    contents[name] = fs::exists(dir / name) ? std::optional(dir.Read(name)) : std::nullopt;
  }
  return contents;
}

// Each file the run writes made a second name (a hard link) of each file it reads. No file the
// run reads changes: a report or a created or export file gets a new file under its name, a
// temporary file with a second name is refused before anything changes, and a second name of the
// source gets the message that name gets.
TEST(HardLinkTest, EachWrittenFileAsASecondNameOfEachReadFile) {
  const Bytes report = ReferenceReport();
  const Bytes created = Scenery(true);
  const Bytes exported = testing::Record(created, kPolygonClass, 1);
  const std::string header = std::string(kBanner) + "\r\n\r\n    This file: JOBS.RPT\r\n";
  const std::string setrange = "Instruction:setrange\r\n";
  const auto afterSetrange =
      std::search(report.begin(), report.end(), setrange.begin(), setrange.end());
  ASSERT_NE(afterSetrange, report.end());
  const Bytes reportToSetrange(report.begin(), afterSetrange + std::ssize(setrange));

  const std::string refused =
      "vek: JOBS.DAT:5: report: vek.xxx: has more than one name (a hard link), so it cannot be "
      "the run's own temporary file\n";
  const char* const opening = " Attempting to open vek.xxx (temporary file)";
  struct Case {
    Role written;
    Role read;
    const char* before;  // the line before the empty one and the stop notice
    const char* notice;  // "" for a normal end
    std::string error;   // standard error
  };
  const Case cases[] = {
      {Role::kReport, Role::kCommand, "", "", ""},
      {Role::kReport, Role::kSource, "\aReport file cannot be the same as input, please correct.",
       "STOP at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: Report file cannot be the same as input, please correct.\n"},
      {Role::kReport, Role::kLibrary, "", "", ""},
      {Role::kReport, Role::kImport, "", "", ""},
      {Role::kTemporary, Role::kCommand, opening, "Path/File access error at Ref: 5 (report)",
       refused},
      {Role::kTemporary, Role::kSource, opening, "Path/File access error at Ref: 5 (report)",
       refused},
      {Role::kTemporary, Role::kLibrary, opening, "Path/File access error at Ref: 5 (report)",
       refused},
      {Role::kTemporary, Role::kImport, opening, "Path/File access error at Ref: 5 (report)",
       refused},
      {Role::kCreated, Role::kCommand, "", "", ""},
      {Role::kCreated, Role::kSource, "\aOutput file cannot be the same as input, please correct.",
       "STOP at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: Output file cannot be the same as input, please correct.\n"},
      {Role::kCreated, Role::kLibrary, "", "", ""},
      {Role::kCreated, Role::kImport, "", "", ""},
      {Role::kExport, Role::kCommand, "", "", ""},
      {Role::kExport, Role::kSource,
       "\aExport file cannot be the input, report or temporary file, please correct.",
       "STOP at Ref: 10 (export)",
       "vek: JOBS.DAT:10: export: Export file cannot be the input, report or temporary file, "
       "please correct.\n"},
      {Role::kExport, Role::kLibrary, "", "", ""},
      {Role::kExport, Role::kImport, "", "", ""},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(NameOf(c.written)) + " as a link to " + NameOf(c.read);
    TemporaryDirectory dir;
    WriteInputs(dir);
    ASSERT_EQ(link((dir / NameOf(c.read)).c_str(), (dir / NameOf(c.written)).c_str()), 0) << what;
    const testing::ProcessResult r = RunJob(dir);
    const std::vector<std::string> lines = testing::SplitLines(r.output);
    ASSERT_GE(lines.size(), 3u) << what;
    EXPECT_EQ(r.errors, c.error) << what;

    Contents expected;
    for (Role input : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary}) {
      expected[NameOf(input)] = InputBytes(input);
    }
    if (std::string_view(c.notice).empty()) {
      EXPECT_EQ(r.exitStatus, 0) << what << "\n" << r.output;
      expected["JOBS.RPT"] = report;
      expected["B.SCN"] = created;
      expected["E.EXP"] = exported;
      expected["vek.xxx"] = std::nullopt;
    } else {
      EXPECT_EQ(r.exitStatus, 1) << what;
      EXPECT_EQ(lines.back(), c.notice) << what << "\n" << r.output;
      EXPECT_EQ(lines[lines.size() - 3], c.before) << what;
      // What the run wrote before its stop, the temporary file left as a stop leaves it.
      expected["JOBS.RPT"] = std::nullopt;
      expected["B.SCN"] = std::nullopt;
      expected["E.EXP"] = std::nullopt;
      expected["vek.xxx"] = std::nullopt;
      if (c.written == Role::kCreated) {
        expected["JOBS.RPT"] = Bytes(header.begin(), header.end());
        expected["vek.xxx"] = Bytes();
      } else if (c.written == Role::kExport) {
        expected["JOBS.RPT"] = reportToSetrange;
        expected["vek.xxx"] = exported;  // the polygon setrange stored
      }
      expected[NameOf(c.written)] = InputBytes(c.read);  // still a name of the file read
    }
    EXPECT_EQ(ContentsOf(dir), expected) << what;
  }
}

// A file the run writes as a bind mount of the command file or the source: a name that leads to
// the same file but is no second link. The run stops before it writes that name, and the files
// it reads keep their bytes. Only root may mount, in a mount namespace of the run's own.
TEST(BindMountTest, WrittenFileMountedOverAReadFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts";
  struct Case {
    Role written;
    Role read;
    const char* notice;
    const char* error;
  };
  const Case cases[] = {
      {Role::kReport, Role::kCommand, "Path/File access error at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: JOBS.RPT: the same file as the command file JOBS.DAT\n"},
      {Role::kReport, Role::kSource, "STOP at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: Report file cannot be the same as input, please correct.\n"},
      {Role::kTemporary, Role::kCommand, "Path/File access error at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: vek.xxx: the same file as the command file JOBS.DAT\n"},
      {Role::kTemporary, Role::kSource, "STOP at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: Input file cannot be the temporary file, please correct.\n"},
      // A mounted name cannot be removed, nor can a file be renamed over it.
      {Role::kCreated, Role::kCommand, "Path/File access error at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: B.SCN: cannot be used as asked (access error)\n"},
      {Role::kCreated, Role::kSource, "STOP at Ref: 5 (report)",
       "vek: JOBS.DAT:5: report: Output file cannot be the same as input, please correct.\n"},
      {Role::kExport, Role::kCommand, "Path/File access error at Ref: 10 (export)",
       "vek: JOBS.DAT:10: export: E.EXP: cannot be used as asked (access error)\n"},
      {Role::kExport, Role::kSource, "STOP at Ref: 10 (export)",
       "vek: JOBS.DAT:10: export: Export file cannot be the input, report or temporary file, "
       "please correct.\n"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(NameOf(c.written)) + " mounted over " + NameOf(c.read);
    TemporaryDirectory dir;
    WriteInputs(dir);
    dir.Write(NameOf(c.written), kOld);
    testing::ProcessOptions options;
    options.directory = dir.path();
    options.args = {"-m", "sh", "-c",
                    std::string("mount --bind ") + NameOf(c.read) + " " + NameOf(c.written) +
                        " && exec " + VEK_BINARY + " JOBS"};
    const testing::ProcessResult r = testing::RunProcess("/usr/bin/unshare", options);
    if (r.exitStatus != 1 && r.output.empty()) GTEST_SKIP() << "no mount here: " << r.errors;
    EXPECT_EQ(r.exitStatus, 1) << what;
    const std::vector<std::string> lines = testing::SplitLines(r.output);
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines.back(), c.notice) << what << "\n" << r.output;
    EXPECT_EQ(r.errors, c.error) << what;
    for (Role input : {Role::kCommand, Role::kSource, Role::kImport, Role::kLibrary}) {
      EXPECT_EQ(dir.Read(NameOf(input)), InputBytes(input)) << what << ": " << NameOf(input);
    }
    EXPECT_EQ(dir.Read(NameOf(c.written)), kOld) << what << ": unmounted";
  }
}

// A library or import file that is the report or the temporary file (here through a link, which
// input files follow) stops the run before it is read: the run would go on writing it.
TEST(HardLinkTest, ImportOrLibraryFileThatTheRunWrites) {
  const Bytes report = ReferenceReport();
  struct Case {
    Role read;
    Role written;
    const char* notice;
    const char* error;
  };
  const Case cases[] = {
      {Role::kImport, Role::kReport, "Path/File access error at Ref: 14 (import)",
       "vek: JOBS.DAT:14: import: I.EXP: the same file as the report file JOBS.RPT\n"},
      {Role::kImport, Role::kTemporary, "Path/File access error at Ref: 14 (import)",
       "vek: JOBS.DAT:14: import: I.EXP: the same file as the temporary file vek.xxx\n"},
      {Role::kLibrary, Role::kReport, "Path/File access error at Ref: 19 (lib)",
       "vek: JOBS.DAT:19: lib: LIB.BGL: the same file as the report file JOBS.RPT\n"},
      {Role::kLibrary, Role::kTemporary, "Path/File access error at Ref: 19 (lib)",
       "vek: JOBS.DAT:19: lib: LIB.BGL: the same file as the temporary file vek.xxx\n"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(NameOf(c.read)) + " naming " + NameOf(c.written);
    TemporaryDirectory dir;
    WriteInputs(dir);
    fs::remove(dir / NameOf(c.read));
    fs::create_symlink(NameOf(c.written), dir / NameOf(c.read));
    const testing::ProcessResult r = RunJob(dir);
    EXPECT_EQ(r.exitStatus, 1) << what;
    const std::vector<std::string> lines = testing::SplitLines(r.output);
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines.back(), c.notice) << what << "\n" << r.output;
    EXPECT_EQ(r.errors, c.error) << what;
    // The report holds what was written before the stop, and the run reads the same from it.
    const Bytes written = dir.Read("JOBS.RPT");
    EXPECT_TRUE(std::equal(written.begin(), written.end(), report.begin())) << what;
    EXPECT_FALSE(fs::exists(dir / "B.SCN")) << what;
  }
}

// A created or export file that replaces an existing one keeps its permission bits (not set-id
// or sticky ones) and, as root, its owner and group, also in a set-group-id directory; the earlier
// created file hands them on although the report removes it long before save, and a second name of
// it keeps its bytes. A new file, also one that replaces a link, gets what the umask gives.
TEST(FileAccessTest, ReplacedFilesKeepModeAndOwner) {
  const mode_t mask = umask(0);
  umask(mask);
  const bool root = geteuid() == 0;
  const uid_t user = root ? 1234 : geteuid();
  const gid_t group = root ? 5678 : getegid();
  struct Case {
    mode_t mode;
    mode_t kept;
  };
  for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644}, Case{07755, 0755}}) {
    const std::string what = "mode " + std::to_string(c.mode);
    TemporaryDirectory dir;
    WriteInputs(dir);
    for (Role r : {Role::kCreated, Role::kExport}) {
      dir.Write(NameOf(r), kOld);
      ASSERT_EQ(chown((dir / NameOf(r)).c_str(), user, group), 0);
      ASSERT_EQ(chmod((dir / NameOf(r)).c_str(), c.mode), 0);
    }
    ASSERT_EQ(link((dir / "B.SCN").c_str(), (dir / "KEEP.SCN").c_str()), 0);
    ASSERT_EQ(RunJob(dir).exitStatus, 0) << what;
    EXPECT_EQ(dir.Read("B.SCN"), Scenery(true)) << what;
    EXPECT_EQ(dir.Read("KEEP.SCN"), kOld) << what;
    for (Role r : {Role::kCreated, Role::kExport}) {
      struct stat st {};
      ASSERT_EQ(stat((dir / NameOf(r)).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.kept) << what << ": " << NameOf(r);
      EXPECT_EQ(st.st_uid, user) << what << ": " << NameOf(r);
      EXPECT_EQ(st.st_gid, group) << what << ": " << NameOf(r);
      EXPECT_EQ(st.st_nlink, 1u) << what << ": " << NameOf(r);
    }
  }
  // In a directory that gives its group to new files, an earlier file of the run's own user
  // and group keeps that group, also when the job runs again.
  if (root) {
    TemporaryDirectory shared;
    WriteInputs(shared);
    shared.Write("JOBS.RPT", kOld);
    ASSERT_EQ(chown(shared.path().c_str(), 0, group), 0);
    ASSERT_EQ(chmod(shared.path().c_str(), 02755), 0);
    for (Role r : {Role::kCreated, Role::kExport}) {
      shared.Write(NameOf(r), kOld);
      ASSERT_EQ(chown((shared / NameOf(r)).c_str(), geteuid(), getegid()), 0);
    }
    ASSERT_EQ(RunJob(shared).exitStatus, 0);
    for (Role r : {Role::kCreated, Role::kExport}) {
      struct stat st {};
      ASSERT_EQ(stat((shared / NameOf(r)).c_str(), &st), 0);
      EXPECT_EQ(st.st_gid, getegid()) << NameOf(r);
    }
  }
  TemporaryDirectory dir;
  WriteInputs(dir);
  dir.Write("VICTIM.TXT", kVictim);
  ASSERT_EQ(chmod((dir / "VICTIM.TXT").c_str(), 0600), 0);
  fs::create_symlink("VICTIM.TXT", dir / "E.EXP");
  ASSERT_EQ(RunJob(dir).exitStatus, 0);
  EXPECT_EQ(dir.Read("VICTIM.TXT"), kVictim);
  for (const char* name : {"B.SCN", "E.EXP", "VICTIM.TXT"}) {
    struct stat st {};
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 07777, name == std::string("VICTIM.TXT") ? 0600 : 0666 & ~mask) << name;
  }
}

// The source is taken as the report read it. Rewritten in place while the save question waits
// (the same file with other bytes, or emptied), it changes nothing save writes. The source is
// larger than a read buffer, so that save would have to read it again.
TEST(SourceChangeTest, SourceRewrittenAtTheSaveQuestion) {
  auto scenery = [](bool edited) {
    SceneryBuilder b;
    b.Centre(16400.0, 16500.0).Polygon(3, edited ? 64 : 128, 30);
    if (!edited) b.River(4, 128, 25);
    for (int i = 0; i < 40; ++i) b.Building(128, 1000);
    return b.Build();
  };
  const Bytes source = scenery(false);
  ASSERT_GT(source.size(), 32768u);
  Bytes inverted = source;
  for (uint8_t& byte : inverted) byte = static_cast<uint8_t>(~byte);
  for (const Bytes& rewritten : {inverted, Bytes()}) {
    const std::string what = rewritten.empty() ? "emptied" : "other bytes";
    TemporaryDirectory dir;
    dir.Write("A.SCN", source);
    dir.Write("JOBS.DAT",
              testing::CommandFile({"input", "A.SCN", "output", "B.SCN", "report", "setrange", "2",
                                    "1", "64", "delete", "3", "1", "save"}));
    struct stat before {};
    ASSERT_EQ(stat((dir / "A.SCN").c_str(), &before), 0);
    testing::ProcessOptions options;
    options.directory = dir.path();
    options.args = {"JOBS"};
    bool answered = false;
    options.reply = [&](const std::string& output) {
      if (answered || !output.ends_with("Proceed? (Y/N)")) return std::string();
      answered = true;
      dir.Write("A.SCN", rewritten);  // truncates and writes the same file
      return std::string("y\n");
    };
    const testing::ProcessResult r = testing::RunProcess(VEK_BINARY, options);
    ASSERT_TRUE(answered) << what << "\n" << r.output;
    struct stat after {};
    ASSERT_EQ(stat((dir / "A.SCN").c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino) << what;
    ASSERT_TRUE(dir.Read("A.SCN") == rewritten) << what;
    EXPECT_EQ(r.exitStatus, 0) << what << "\n" << r.output;
    EXPECT_TRUE(dir.Read("B.SCN") == scenery(true)) << what << ": another created file";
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
