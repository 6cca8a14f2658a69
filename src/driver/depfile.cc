#include "driver/depfile.h"

#include <algorithm>

#include "base/fatal.h"
#include "run/diagnostics.h"

namespace vek {

namespace {

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void AddOnce(std::vector<std::string>& names, std::string name) {
  if (!Contains(names, name)) names.push_back(std::move(name));
}

}  // namespace

std::string MakeEscaped(std::string_view name) {
  std::string escaped;
  size_t backslashes = 0;  // directly before the character at hand
  for (const char c : name) {
    switch (c) {
      case '\\':
        ++backslashes;
        escaped += c;
        continue;
      case '$':
        escaped += '$';
        break;
      case ' ':
      case '\t':
        // make reads 2N+1 backslashes and a blank as N backslashes followed by the blank.
        escaped.append(backslashes, '\\');
        escaped += '\\';
        break;
      case '#':
        escaped += '\\';
        break;
      default:
        break;
    }
    backslashes = 0;
    escaped += c;
  }
  return escaped;
}

std::string DependencyRules(const std::vector<std::string>& targets,
                            const std::vector<std::string>& prerequisites) {
  std::string rule;
  for (const std::string& target : targets) {
    if (!rule.empty()) rule += ' ';
    rule += MakeEscaped(target);
  }
  rule += ':';
  for (const std::string& prerequisite : prerequisites) {
    rule += " \\\n  ";
    rule += MakeEscaped(prerequisite);
  }
  rule += '\n';
  for (const std::string& prerequisite : prerequisites) {
    rule += '\n';
    rule += MakeEscaped(prerequisite);
    rule += ":\n";
  }
  return rule;
}

void DependencyRecorder::Touched(std::string_view name) {
  if (!Contains(touched_, name)) touched_.emplace_back(name);
}

FileError DependencyRecorder::Open(std::string_view name, OpenMode mode,
                                   std::unique_ptr<File>* file) {
  Touched(name);
  const FileError error = files_.Open(name, mode, file);
  if (error != FileError::kNone) return error;
  if (mode == OpenMode::kRead) {
    auto same = [name](const Read& r) { return r.name == name; };
    // Resolved now, while the file is there as the run read it.
    if (std::none_of(read_.begin(), read_.end(), same)) {
      read_.push_back({std::string(name), files_.AbsoluteName(name)});
    }
  } else if (mode != OpenMode::kUpdate) {  // the temporary file is removed at the end
    AddOnce(written_, std::string(name));
  }
  return error;
}

FileError DependencyRecorder::Remove(std::string_view name) {
  Touched(name);
  return files_.Remove(name);
}

FileError DependencyRecorder::Clear(std::string_view name, std::optional<FileAccess>* removed) {
  Touched(name);
  return files_.Clear(name, removed);
}

std::string DependencyRecorder::Clash(const std::string& depfile) {
  for (const std::string& name : touched_) {
    if (!files_.SameFile(depfile, name)) continue;
    const std::string other = files_.ResolvedName(name);
    const std::string what = other == files_.ResolvedName(depfile)
                                 ? "a file the run reads or writes"
                                 : "the same file as " + other + ", which the run reads or writes";
    return what + "; no dependency file was written";
  }
  return {};
}

bool DependencyRecorder::Finish(Run& run, const std::string& depfile,
                                const std::vector<std::string>& depTargets, bool stopped) {
  const std::string onDisk = files_.ResolvedName(depfile);
  auto fail = [&](std::string_view why) {
    WriteRunDiagnostic(run, onDisk + ": " + std::string(why));
    return false;
  };
  if (const std::string clash = Clash(depfile); !clash.empty()) return fail(clash);
  // An older file would tell make that the job is done, as it was before.
  auto removeOlder = [&]() {
    const FileError error = files_.Remove(depfile);
    if (error == FileError::kNone || error == FileError::kFileNotFound ||
        error == FileError::kPathNotFound) {
      return true;
    }
    return fail("an older dependency file could not be removed: " +
                std::string(FailureCause(FailureFor(error))));
  };
  if (stopped) return removeOlder();

  // The report first: it is the target of every run, also one that did not get as far as it.
  std::vector<std::string> targets = depTargets;
  if (targets.empty()) {
    AddOnce(targets, files_.ResolvedName(run.command.commandWord + ".RPT"));
    for (const std::string& name : written_) AddOnce(targets, files_.ResolvedName(name));
  }
  // A file the run wrote and read again (an export imported) is its own work, not an input.
  std::vector<std::string> prerequisites;
  for (const Read& r : read_) {
    auto wrote = [&](const std::string& w) { return files_.SameFile(r.name, w); };
    if (std::none_of(written_.begin(), written_.end(), wrote)) AddOnce(prerequisites, r.absolute);
  }
  // make and ninja know no escape for a line end.
  auto holdsLineEnd = [](const std::string& name) {
    return name.find_first_of("\r\n") != std::string::npos;
  };
  if (std::any_of(targets.begin(), targets.end(), holdsLineEnd) ||
      std::any_of(prerequisites.begin(), prerequisites.end(), holdsLineEnd)) {
    removeOlder();
    return fail(
        "a file name with a line end cannot stand in a dependency file; no dependency file was "
        "written");
  }
  const std::string rule = DependencyRules(targets, prerequisites);
  const FileError error =
      files_.ReplaceWhole(depfile, {reinterpret_cast<const uint8_t*>(rule.data()), rule.size()});
  if (error == FileError::kNone) return true;
  fail(FailureCause(FailureFor(error)));
  removeOlder();
  return false;
}

}  // namespace vek
