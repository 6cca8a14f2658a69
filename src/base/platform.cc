/*
 * Replaces a file's contents by writing them to a kWhole file and closing it, or discarding it
 * when the write fails.
 */
#include "base/platform.h"

namespace vek {

FileError FileSystem::ReplaceWhole(std::string_view name, std::span<const uint8_t> data) {
  std::unique_ptr<File> file;
  if (FileError error = Open(name, OpenMode::kWhole, &file); error != FileError::kNone) {
    return error;
  }
  if (FileError error = file->WriteAt(0, data); error != FileError::kNone) {
    file->Discard();
    return error;
  }
  return file->Close();
}

}  // namespace vek
