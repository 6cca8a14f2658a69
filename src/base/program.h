// What the three programs share: one version, and one shape of entry. The entries are RunVek
// (driver/run_vek.h), RunVekMap (tools/map.h) and RunVekDump (tools/dump_command.h); each main
// hands its entry to RunPosixProgram.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"

// The version every program shows; the build reads it from this line (CMakeLists.txt).
#define VEK_VERSION "02"
// "VEK version 02": the banner's first words, and the version that each --version names.
#define VEK_VERSION_TEXT "VEK version " VEK_VERSION

namespace vek {

// A program: the arguments after its name and the platform in (the console on standard input,
// output and error, and the file system), the exit status out.
using ProgramEntry = int (*)(Platform& platform, std::span<const std::string_view> args);

// What --version shows for every program: "vek-map (VEK) 02", the copyright and the licence.
std::string VersionText(std::string_view program);

// All that main does on a POSIX system: signals handled as HandleSignals says, the console and
// the file system of the system, the entry called with the arguments, what the console holds
// written; then, when a signal asked the program to end, it dies of that signal (the entry has
// cleaned up by then), else it returns the entry's status.
int RunPosixProgram(int argc, char** argv, ProgramEntry entry);

}  // namespace vek
