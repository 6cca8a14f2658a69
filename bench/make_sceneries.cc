// Writes the benchmark workload into a directory: the maximal sceneries S01, S16, S32 and
// S64.SCN, the library object, the import files and one command file per benchmark run. Every
// run is first carried out in-process on a memory file system, which checks that it ends
// normally and that its created file stays addressable, counts what it stores, and yields its
// I/O plan for the floor program (plans/NAME.FLOOR); plans/RUNS.TXT lists the runs for the
// runner. The runs' own directory holds only what a designer's would: sceneries, command files,
// the library object, export files, and the reports and created files the runs write.
//
//   vek-make-sceneries DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "run_check.h"
#include "scenery/layout.h"
#include "testkit/command_file.h"

namespace {

void WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, text.data(), text.size());
}

std::string Slashed(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vek-make-sceneries DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    const vek::bench::Workload workload = vek::bench::MakeWorkload();
    std::filesystem::create_directories(dir / vek::bench::kTransferDirectory);
    for (const vek::bench::Scenery& s : workload.sceneries) {
      WriteFile(dir / s.name, s.bytes);
      std::printf("%s  %6zu bytes  %5d elements  (classes 1-9:", s.name.c_str(), s.bytes.size(),
                  s.elements);
      for (int cls = 1; cls <= vek::kClassCount; ++cls) {
        std::printf(" %d", s.counts[static_cast<size_t>(cls)]);
      }
      std::printf(")\n");
    }
    for (const vek::bench::InputFile& f : workload.inputs)
      WriteFile(dir / Slashed(f.name), f.bytes);

    std::string list = "# name group size unit count items bodies skips created-bytes\n";
    for (const vek::bench::BenchRun& run : workload.runs) {
      const vek::bench::RunCheck check = vek::bench::CheckRun(workload, run);
      WriteFile(dir / (run.name + ".DAT"), vek::testing::CommandFile(run.items));
      WriteFile(dir / "plans" / (run.name + ".FLOOR"), check.floorArguments + "\n");
      char line[160];
      std::snprintf(line, sizeof line, "%s %s %02d %s %d %zu %d %zu %llu\n", run.name.c_str(),
                    vek::bench::GroupName(run.group), run.tag, run.unit.c_str(), check.count,
                    run.items.size() + 1, check.bodies, check.skips,
                    static_cast<unsigned long long>(check.created));
      list += line;
    }
    WriteFile(dir / "plans" / "RUNS.TXT", list);
    std::printf("%s", list.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vek-make-sceneries: %s\n", e.what());
    return 1;
  }
  return 0;
}
