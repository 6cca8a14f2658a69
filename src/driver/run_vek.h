// The entry point of a run: one command line carried out against a platform.
#pragma once

#include <string_view>

#include "base/fatal.h"
#include "base/platform.h"
#include "run/run.h"

namespace vek {

// The console part of a fatal stop: a fresh line, an empty line, and the notice saying where.
void ShowStopNotice(Run& run, Failure failure);

// Carries out one command line against the platform; returns the process exit status.
int RunVek(Platform& platform, std::string_view commandLine);

}  // namespace vek
