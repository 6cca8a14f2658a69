/*
 * Builds absolute names and whole-file replacement from the virtual calls a file system supplies.
 */
#include "base/platform.h"

#include <vector>

namespace vek {

std::string FileSystem::AbsoluteName(std::string_view name) {
  std::string resolved = ResolvedName(name);
  const bool relative = resolved.empty() || resolved[0] != '/';
  const std::string directory = relative ? WorkingDirectory() : std::string();
  if (relative && directory.empty()) return resolved;
  std::vector<std::string_view> parts;
  // Folding stops at the first component kept: "../a/../b" from /x/y gives "/x/a/../b". The parts
  // are views, so directory and resolved must outlive them.
  auto add = [&parts](std::string_view path, bool foldUp) {
    for (size_t i = 0; i <= path.size();) {
      size_t slash = path.find('/', i);
      if (slash == std::string_view::npos) slash = path.size();
      const std::string_view part = path.substr(i, slash - i);
      if (part == ".." && foldUp) {
        // At the root there is nothing left to take off, so a further ".." is dropped.
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
        foldUp = false;
      }
      i = slash + 1;
    }
  };
  add(directory, false);
  add(resolved, relative);
  std::string absolute;
  for (std::string_view part : parts) {
    absolute += '/';
    absolute += part;
  }
  return absolute.empty() ? "/" : absolute;
}

FileError FileSystem::ReplaceWhole(std::string_view name, std::span<const uint8_t> data) {
  std::unique_ptr<File> file;
  if (FileError error = Open(name, OpenMode::kWhole, &file); error != FileError::kNone) {
    return error;
  }
  if (FileError error = file->WriteAt(0, data); error != FileError::kNone) {
    file->Discard();
    return error;
  }
  // The new file takes the name only in Close, so its error decides whether the replacement
  // succeeded.
  return file->Close();
}

}  // namespace vek
