// The command vek-map (map.h): its arguments, the map's name, the files it reads and writes, and
// what it says; the map itself comes from map.cc.
#include <memory>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/items.h"
#include "base/program.h"
#include "tools/command_output.h"
#include "tools/map.h"

namespace vek {

namespace {

constexpr std::string_view kSameFile = "Output file cannot be the same as input, please correct.";
constexpr std::string_view kHint = "Try 'vek-map --help'.\n";

// Repeats the default endings and exit statuses that RunMapCommand uses, so a change there needs
// one here.
constexpr std::string_view kHelp =
    "Usage: vek-map SCENERY [OUTPUT.svg]\n"
    "       vek-map --compare SOURCE CREATED [OUTPUT.svg]\n"
    "       vek-map --help | --version\n"
    "\n"
    "Draws the elements of a scenery file at their east and north positions as an\n"
    "SVG picture: the whole scenery and the area around its centre, scaled to the\n"
    "window. Elements at one position share one marker; pointing at it lists them.\n"
    "\n"
    "--compare draws a source and its created file on one extent: unchanged\n"
    "elements as in a single map, changed ones inside a halo of their old colour,\n"
    "added ones in a green ring, removed ones crossed out in red where they were.\n"
    "The tooltip of a changed element lists what changed.\n"
    "\n"
    "OUTPUT.svg defaults to the scenery's name with the extension .svg, for\n"
    "--compare to the created file's name with -compare.svg; - writes the picture\n"
    "to standard output. The map is replaced whole; a device is written in place.\n"
    "\n"
    "Options:\n"
    "  --compare      draw a source and its created file\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "  --             end of the options\n"
    "\n"
    "Exit status: 0 the map was written, 1 a scenery or the map failed,\n"
    "2 wrong arguments.\n";

}  // namespace

// Keeps the directory, so the default map lands beside the scenery: "maps/field.scn" gives
// "maps/field.svg". Just the last extension goes, so "a.b.scn" gives "a.b.svg".
std::string DefaultMapName(std::string_view sceneryName, std::string_view ending) {
  const size_t base = sceneryName.find_last_of("/\\");
  const size_t nameStart = base == std::string_view::npos ? 0 : base + 1;
  size_t dot = sceneryName.rfind('.');
  // Without a dot in the file name itself nothing is cut and the ending is appended:
  // "maps.old/field" becomes "maps.old/field.svg".
  if (dot == std::string_view::npos || dot < nameStart) dot = sceneryName.size();
  return std::string(sceneryName.substr(0, dot)) + std::string(ending);
}

// Works in stages: arguments, names, reading, drawing, writing. A failure in one returns before
// the next begins, so no map file is touched until the map is complete. Text is appended to out
// and errors, which are not cleared.
int RunMapCommand(std::span<const std::string_view> args, FileSystem& files, std::string& out,
                  std::string& errors, const std::function<bool()>& interrupted) {
  auto usage = [&errors](const std::string& problem) {
    errors += "vek-map: " + problem + "\n";
    errors += kHint;
    return 2;
  };
  bool compare = false, help = false, version = false, optionsEnded = false;
  std::vector<std::string> names;
  for (std::string_view arg : args) {
    // A lone "-" is shorter than two characters and so counts as a name, which lets it stand for
    // standard output. The length test also keeps arg[0] from being read in an empty argument.
    // After "--", a name such as "-x.scn" is accepted.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) return usage("a file name is empty");
      names.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--compare") {
      compare = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version" || arg == "-V") {
      version = true;
    } else {
      return usage("unknown option '" + std::string(arg) + "'");
    }
  }
  // Looked at after the whole loop, so a wrong option anywhere still gives status 2, even beside
  // --help. Help comes before the count of names and therefore needs none.
  if (help) {
    out += kHelp;
    return 0;
  }
  if (version) {
    out += VersionText("vek-map");
    return 0;
  }
  const size_t sceneries = compare ? 2 : 1;
  if (names.size() < sceneries) {
    return usage(compare ? "--compare needs a source and a created file" : "no scenery file named");
  }
  // One name more than the sceneries is the output. With --compare, three names are source,
  // created file and map; a fourth is refused.
  if (names.size() > sceneries + 1) return usage("too many file names");

  // The default follows the last scenery, in a comparison the created file: "a.scn" and "b.scn"
  // give "b-compare.svg".
  const std::string mapName =
      names.size() > sceneries
          ? names.back()
          : DefaultMapName(names[sceneries - 1], compare ? "-compare.svg" : ".svg");
  const bool toOutput = mapName == "-";
  auto fail = [&errors](std::string_view name, std::string_view message) {
    errors += "vek-map: " + std::string(name) + ": " + std::string(message) + "\n";
    return 1;
  };
  // Must precede the writing, because ReplaceWhole would put the picture in place of a scenery. In
  // a comparison both inputs are checked; standard output has no file to compare.
  for (size_t i = 0; i < sceneries && !toOutput; ++i) {
    if (files.SameFile(mapName, names[i])) return fail(mapName, kSameFile);
  }

  std::vector<std::unique_ptr<File>> opened(sceneries);
  for (size_t i = 0; i < sceneries; ++i) {
    if (FileError e = files.Open(names[i], OpenMode::kRead, &opened[i]); e != FileError::kNone) {
      return fail(names[i], FailureCause(FailureFor(e)));
    }
  }
  SceneryMap map = compare ? MakeComparisonMap(*opened[0], *opened[1], names[0], names[1])
                           : MakeSceneryMap(*opened[0], names[0]);
  // The map owns its text by now, so the sceneries can be closed, and they are closed before the
  // map file is written. They were opened for reading, so the result of closing is ignored.
  for (auto& file : opened) (void)file->Close();
  opened.clear();
  if (!map.ok()) return fail(compare ? map.failed : names[0], TrimBlanks(map.message));
  // The last point at which nothing has been written. The function may be empty, as it is by
  // default, so it is tested before it is called.
  if (interrupted && interrupted()) {
    return fail(toOutput ? "standard output" : mapName, FailureCause(Failure::kInterrupted));
  }

  // The SVG goes out alone: the "Created map" line would otherwise end up inside the picture.
  if (toOutput) {
    out += map.svg;
    return 0;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(map.svg.data());
  if (FileError e = files.ReplaceWhole(mapName, std::span(data, map.svg.size()));
      e != FileError::kNone) {
    return fail(mapName, FailureCause(FailureFor(e)));
  }
  // For a comparison the line reads, for example, " Created map: b-compare.svg (11 elements: 3
  // changed, 2 added, 1 removed)".
  out += " Created map: " + mapName + " (" + std::to_string(map.elements) + " elements";
  if (compare) {
    out += ": " + std::to_string(map.changed) + " changed, " + std::to_string(map.added) +
           " added, " + std::to_string(map.removed) + " removed";
  }
  out += ")\n";
  return 0;
}

// Collects output and messages in full and hands them to WriteCommandOutput together with the
// status; what that returns is the program's exit status.
int RunVekMap(Platform& platform, std::span<const std::string_view> args) {
  std::string out;
  std::string errors;
  const int status = RunMapCommand(args, platform.files, out, errors,
                                   [&platform] { return platform.console.Interrupted(); });
  return WriteCommandOutput(platform.console, "vek-map", status, out, errors);
}

}  // namespace vek
