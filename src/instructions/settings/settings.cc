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

void SetInputName(Run& run) {
  std::string name = NextItem(run);
  // From the report on the name says which file is the open source, which nothing may replace.
  if (run.command.reportOpen) return;
  run.files.inputName = std::move(name);
  run.files.reportName = run.command.commandWord + ".RPT";
}

}  // namespace vek
