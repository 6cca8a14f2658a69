// The dependency file of a run (--depfile), for make and ninja: the files the run wrote as the
// targets of one rule in make's format, the files it read as its prerequisites.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "run/run.h"

namespace vek {

// Passes every request on to the run's file system and notes the names the run reads, writes
// and otherwise touches, so that the dependency file can list them and never replace one.
class DependencyRecorder : public FileSystem {
 public:
  explicit DependencyRecorder(FileSystem& files) : files_(files) {}
  FileError Open(std::string_view name, OpenMode mode, std::unique_ptr<File>* file) override;
  FileError Remove(std::string_view name) override;
  FileError Clear(std::string_view name, std::optional<FileAccess>* removed) override;
  bool SameFile(std::string_view a, std::string_view b) override { return files_.SameFile(a, b); }
  EntryKind Lookup(std::string_view name) override { return files_.Lookup(name); }
  std::string ResolvedName(std::string_view name) override { return files_.ResolvedName(name); }
  std::string WorkingDirectory() override { return files_.WorkingDirectory(); }
  void ForgetNames() override { files_.ForgetNames(); }

  // Finishes the dependency file of a run that reached its end (or, when stopped, a run that did
  // not): writes it, or removes an older one so that make runs the job again. False, after a
  // line on standard error, when it could not be written.
  bool Finish(Run& run, const std::string& depfile, const std::vector<std::string>& depTargets,
              bool stopped);

 private:
  struct Read {
    std::string name;      // as the run gave it
    std::string absolute;  // as it resolved when it was opened
  };
  void Touched(std::string_view name);
  // Why the dependency file cannot take its name; empty when it can.
  std::string Clash(const std::string& depfile);

  FileSystem& files_;
  std::vector<Read> read_;
  std::vector<std::string> written_;  // the report, created and export files, as given
  std::vector<std::string> touched_;  // every name opened, removed or cleared
};

// A name as make reads it back, escaped as GCC's -MD escapes it: "$" doubled, "#" after a
// backslash, a blank or tab after twice the backslashes before it and one more; a colon and
// other backslashes as they are.
std::string MakeEscaped(std::string_view name);
// The rule of the run: the targets, a colon, then each prerequisite on a line of its own; then,
// as GCC's -MP adds them, an empty rule for each prerequisite, so that a file gone since (a
// library no longer used, a tree moved) makes make run the job again instead of stopping.
std::string DependencyRules(const std::vector<std::string>& targets,
                            const std::vector<std::string>& prerequisites);

}  // namespace vek
