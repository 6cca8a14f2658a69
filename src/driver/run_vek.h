// The entry point of a run: one command line carried out against a platform, through the options
// (options.h), start-up (startup.h) and the loop (loop.h), or the check (check/check.h) instead.
// main.cc hands it to base/program.h.
#pragma once

#include <span>
#include <string_view>

#include "base/fatal.h"
#include "base/platform.h"
#include "run/run.h"

namespace vek {

// The console part of a fatal stop: a fresh line, an empty line, and the notice saying where.
void ShowStopNotice(Run& run, Failure failure);

// The program vek (its entry shape: base/program.h): carries out the arguments of the program
// (without its name) against the platform; returns the process exit status: 0 done, 1 stopped,
// 2 a usage error, 3 done in part.
int RunVek(Platform& platform, std::span<const std::string_view> args);
// The same for a command line given as one text, split at blanks and tabs into its arguments.
int RunVek(Platform& platform, std::string_view commandLine);

}  // namespace vek
