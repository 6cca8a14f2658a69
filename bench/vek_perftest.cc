// In-process figures for the benchmark runs: each run of the workload carried out whole by
// RunVek on a memory file system (no system calls), and the report run of the maximal scenery
// and the heavy runs also on real files in a directory under /tmp. After the benchmarks, a
// summary gives the report walk per element and each edit kind per unit above the BASE run.
//
//   vek_perftest [--benchmark_filter=...] [--benchmark_min_time=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "base/posix_platform.h"
#include "driver/run_vek.h"
#include "run_check.h"
#include "testkit/command_file.h"
#include "testkit/memory_platform.h"

namespace {

using vek::bench::BenchRun;
using vek::bench::Group;
using vek::bench::Workload;

const Workload& TheWorkload() {
  static const Workload workload = vek::bench::MakeWorkload();
  return workload;
}

std::map<std::string, int>& Counts() {
  static std::map<std::string, int> counts;
  return counts;
}

void RunInMemory(benchmark::State& state, const BenchRun& run) {
  const Workload& workload = TheWorkload();
  vek::MemoryFileSystem prepared;
  vek::bench::AddRunFiles(prepared, workload, run);
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh file system per run; the inputs are shared, nothing writes them.
    vek::MemoryFileSystem fs = prepared;
    vek::ScriptedConsole console;
    vek::Platform platform{console, fs};
    state.ResumeTiming();
    int status = vek::RunVek(platform, run.name);
    benchmark::DoNotOptimize(status);
    if (status != 0) {
      state.SkipWithError("run did not end normally");
      break;
    }
  }
  const int count = Counts()[run.name];
  state.counters[run.unit] = count;
  // Seconds per unit, shown with an SI prefix: 2.5u is 2.5 microseconds.
  state.counters["time_per_" + run.unit] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Where the workload was written for the runs on real files; empty until then.
std::filesystem::path& WrittenDirectory() {
  static std::filesystem::path dir;
  return dir;
}

// The workload written once to a directory under /tmp; runs there use the POSIX platform.
const std::filesystem::path& PosixDirectory() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-perftest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    std::filesystem::path d = pattern;
    const Workload& w = TheWorkload();
    auto write = [&](std::string name, const std::string& bytes) {
      for (char& c : name) c = c == '\\' ? '/' : c;
      std::filesystem::create_directories((d / name).parent_path());
      std::ofstream(d / name, std::ios::binary) << bytes;
    };
    std::filesystem::create_directories(d / vek::bench::kTransferDirectory);
    for (const auto& s : w.sceneries) write(s.name, std::string(s.bytes.begin(), s.bytes.end()));
    for (const auto& f : w.inputs) write(f.name, std::string(f.bytes.begin(), f.bytes.end()));
    for (const auto& r : w.runs) write(r.name + ".DAT", vek::testing::CommandFile(r.items));
    WrittenDirectory() = d;
    return d;
  }();
  return dir;
}

void RunOnFiles(benchmark::State& state, const BenchRun& run) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(PosixDirectory());
  for (auto _ : state) {
    vek::PosixConsole console;
    vek::PosixFileSystem files;
    vek::Platform platform{console, files};
    // The console output would go to the terminal; the figures are about the files.
    int saved = dup(STDOUT_FILENO);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), STDOUT_FILENO);
    int status = vek::RunVek(platform, run.name);
    console.Flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(null);
    if (status != 0) {
      state.SkipWithError("run did not end normally");
      break;
    }
  }
  std::filesystem::current_path(previous);
  const int count = Counts()[run.name];
  state.counters[run.unit] = count;
  // Seconds per unit, shown with an SI prefix: 2.5u is 2.5 microseconds.
  state.counters["time_per_" + run.unit] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Collects the mean time of every in-memory run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      microseconds[run.benchmark_name()] =
          run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
          benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> microseconds;
};

void PrintSummary(const SummaryReporter& reporter) {
  const auto& us = reporter.microseconds;
  auto find = [&](const std::string& name) {
    auto it = us.find("memory/" + name);
    return it == us.end() ? -1.0 : it->second;
  };
  std::printf("\nIn-process summary (memory file system):\n");
  double previous = -1;
  int previousCount = 0;
  for (const BenchRun& run : TheWorkload().runs) {
    if (run.group != Group::kReport) continue;
    const double t = find(run.name);
    if (t < 0) continue;
    const int n = Counts()[run.name];
    std::printf("  report walk %-6s %5d elements %9.1f us  %6.3f us/element", run.name.c_str(), n,
                t, t / n);
    if (previous > 0 && previousCount * 2 == n)
      std::printf("  x%.2f for twice the elements", t / previous);
    std::printf("\n");
    previous = t;
    previousCount = n;
  }
  const double base = find("BASE");
  for (const BenchRun& run : TheWorkload().runs) {
    if (run.group != Group::kKind || base < 0) continue;
    const double t = find(run.name);
    if (t < 0) continue;
    const int n = Counts()[run.name];
    std::printf("  edit %-8s %4d %-8s %9.1f us  %6.2f us per unit above BASE\n", run.name.c_str(),
                n, run.unit.c_str(), t, (t - base) / n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (const BenchRun& run : TheWorkload().runs) {
      Counts()[run.name] = vek::bench::CheckRun(TheWorkload(), run).count;
      benchmark::RegisterBenchmark(("memory/" + run.name).c_str(), [&run](benchmark::State& s) {
        RunInMemory(s, run);
      })->Unit(benchmark::kMicrosecond);
      if (run.name == "R64" || run.group == Group::kHeavy) {
        benchmark::RegisterBenchmark(("files/" + run.name).c_str(), [&run](benchmark::State& s) {
          RunOnFiles(s, run);
        })->Unit(benchmark::kMicrosecond);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vek_perftest: %s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  if (!WrittenDirectory().empty()) std::filesystem::remove_all(WrittenDirectory());
  benchmark::Shutdown();
  return 0;
}
