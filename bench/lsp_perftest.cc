// The language server's time to re-check a command file of 499 items after one change: the
// incremental change, the check as "vek --check" makes it with its file lookups in a real
// directory, and the diagnostics written as JSON. Run: build-bench/bench/vek_lsp_perftest
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "lsp/framing.h"
#include "lsp/json.h"
#include "lsp/server.h"

namespace {

using vek::lsp::Frame;
using vek::lsp::Json;

// 499 items before END: the files, the report, then edits, placements and radio records, with a
// misspelt keyword on every tenth line so that the findings are not empty.
std::string CommandFile() {
  std::vector<std::string> lines = {"input,A.SCN", "output,B.SCN", "report"};
  int items = 5;
  for (int i = 0; items < 499; ++i) {
    const std::string line = i % 10 == 0  ? "colour,12,4,8"
                             : i % 3 == 0 ? "find,color,7,color,12,4,8,line"
                             : i % 3 == 1 ? "north,16500.5,east,16400.25,heading,90,lib,HANGAR.LIB"
                                          : "freq,118.10,msg1,\"Tower, good day\",com";
    const int count = 1 + static_cast<int>(std::count(line.begin(), line.end(), ',')) -
                      (line.find('"') != std::string::npos ? 1 : 0);
    if (items + count > 499) {
      lines.push_back("center");
      ++items;
      continue;
    }
    lines.push_back(line);
    items += count;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "END\r\n";
}

Frame Body(const Json& message) { return {Frame::Kind::kBody, vek::lsp::Dump(message)}; }

void BM_RecheckAfterOneChange(benchmark::State& state) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("vek-lsp-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string text = CommandFile();
  for (const char* name : {"A.SCN", "HANGAR.LIB"}) std::ofstream(directory / name) << "x";
  std::ofstream(directory / "JOBS.DAT", std::ios::binary) << text;
  const std::string uri = "file://" + (directory / "JOBS.DAT").string();

  vek::PosixFileSystem files;
  vek::lsp::Server server(files);
  server.Receive(
      {Body({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}}),
       Body({{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}})});
  (void)server.TakeOutput();
  int version = 1;
  size_t bytes = 0;
  for (auto _ : state) {
    // One character typed and taken back in turn on the fourth line.
    const bool typing = version % 2 == 1;
    const Json change = {{"range",
                          {{"start", {{"line", 3}, {"character", 0}}},
                           {"end", {{"line", 3}, {"character", typing ? 0 : 1}}}}},
                         {"text", typing ? "x" : ""}};
    server.Receive({Body({{"jsonrpc", "2.0"},
                          {"method", "textDocument/didChange"},
                          {"params",
                           {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                            {"contentChanges", Json::array({change})}}}})});
    const std::vector<std::string> sent = server.TakeOutput();
    bytes += sent.empty() ? 0 : sent.back().size();
    benchmark::DoNotOptimize(sent);
  }
  state.counters["diagnostics_bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_RecheckAfterOneChange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
