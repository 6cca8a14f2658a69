// The fuzz targets, built into a library that the fuzzer programs and the tests' corpus replay
// link. Each target lives in its own *_fuzz.cc; fuzz_support.h holds what they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "testkit/memory_platform.h"

namespace vek {

// The fuzz targets, one in each *_fuzz.cc; each returns 0 when every promise held.
int FuzzCommandFile(const uint8_t* data, size_t size);
int FuzzNumberText(const uint8_t* data, size_t size);
int FuzzReportWalk(const uint8_t* data, size_t size);
int FuzzWholeRun(const uint8_t* data, size_t size);
int FuzzLibraryPlacement(const uint8_t* data, size_t size);
int FuzzImport(const uint8_t* data, size_t size);
int FuzzPosixReads(const uint8_t* data, size_t size);
int FuzzAssemble(const uint8_t* data, size_t size);
int FuzzMessageReader(const uint8_t* data, size_t size);  // built with vek-lsp only

}  // namespace vek

namespace vek::fuzz {

// The files, typed answers and command file JOBS.DAT of a whole-run input (run_fuzz.h); true
// when the input makes a file operation fail.
bool PrepareWholeRun(const uint8_t* data, size_t size, MemoryFileSystem& fs,
                     ScriptedConsole& console);

inline constexpr std::string_view kSourceName = "A.SCN";
inline constexpr std::string_view kCreatedName = "B.SCN";

}  // namespace vek::fuzz
