#include "instructions/settings/settings.h"

#include "run/args.h"

namespace vek {

std::string AddTrailingBackslash(std::string_view text) {
  std::string result(text);
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

void SetOutputDirectory(Run& run) {
  run.files.outputDirectory = AddTrailingBackslash(NextItem(run));
}

void SetInputDirectory(Run& run) { run.files.inputDirectory = AddTrailingBackslash(NextItem(run)); }

void SetLibraryDirectory(Run& run) {
  run.files.libraryDirectory = AddTrailingBackslash(NextItem(run));
}

void SetOutputName(Run& run) { run.files.outputName = NextItem(run); }

void TakeInputName(FileSettings& f, const CommandState& c, std::string_view name) {
  // From the report on the name says which file is the open source, which nothing may replace.
  if (c.reportOpen) return;
  f.inputName = name;
  f.reportName = c.commandWord + ".RPT";
}

void SetInputName(Run& run) { TakeInputName(run.files, run.command, NextItem(run)); }

}  // namespace vek
