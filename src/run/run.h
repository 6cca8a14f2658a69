// The run: every table and setting of one execution of a command file, owned in one place
// and passed to the operations. Its parts: parameters.h, scenery/store.h, scenery/colours.h;
// the item list's loader: item_list.h; the guards of its file names: names.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/fatal.h"
#include "base/platform.h"
#include "base/program.h"
#include "run/parameters.h"
#include "scenery/colours.h"
#include "scenery/store.h"

namespace vek {

inline constexpr int kItemSlots = 500;
inline constexpr std::string_view kBanner =
    " " VEK_VERSION_TEXT "  Scenery batch editor, free software without any warranty.";
inline constexpr std::string_view kReportFirstMessage =
    "REPORT command must preceed any requests for changes or additions";

// The switches of the command line that change how a run goes.
struct RunOptions {
  bool yes = false;      // the save question is answered with yes, nothing is read
  bool strict = false;   // a skipped or refused instruction leaves the run done in part
  bool verbose = false;  // a summary of the changes and the created file on standard error
};

// What a script learns at the end of a run besides the console: the exit status and summary.
struct RunOutcome {
  bool partial = false;       // the run did not do all it was asked: exit status 3
  bool saveDeclined = false;  // a save met a no or the end of input at its question
  bool saved = false;         // the created file of the last save is whole
  std::string createdName;
  uint64_t createdSize = 0;
};

// Slots 0 to 500 of the item list, each empty until something is put there: only the slots
// loaded take memory, a short command file touches no page for the rest.
template <class T>
class ItemSlots {
 public:
  const T& operator[](size_t slot) const { return slot < slots_.size() ? slots_[slot] : empty_; }
  void Put(size_t slot, T value) {
    // Slots are mostly filled in order, each the one after the last.
    if (slot == slots_.size()) {
      slots_.push_back(std::move(value));
      return;
    }
    if (slot > slots_.size()) slots_.resize(slot + 1);
    slots_[slot] = std::move(value);
  }
  static constexpr size_t size() { return kItemSlots + 1; }

 private:
  std::vector<T> slots_;
  static inline const T empty_{};
};

struct CommandState {
  ItemSlots<std::string> items;  // slot 0 unused
  ItemSlots<int> itemLines;      // the command file's line of each item
  int16_t itemCount = 0;
  int16_t referenceNumber = 0;
  int16_t instructionSlot = 0;  // the keyword's slot, for the stop notice
  std::string commandWord;
  std::string commandFileName;
  std::string commandFileOnDisk;            // as it resolved, for lines on standard error
  std::optional<FileIdentity> commandFile;  // the file read, which no name may write
  std::string trimmedItem;
  std::string keyword;
  bool isComment = false;
  bool reportOpen = false;    // from the report on: echoes go to the report file too
  bool running = false;       // the instruction loop has begun
  bool ending = false;        // the item list is used up; files are being closed
  bool bareLineFeed = false;  // the command file holds a LF without CR before it
  int readLine = 0;           // the command file's line on which reading it stopped
};

struct FileSettings {
  std::string outputDirectory;
  std::string inputDirectory;
  std::string libraryDirectory;
  std::string outputName;
  std::string inputName;
  std::string reportName;
  std::string libraryName;
  std::string temporaryName;
  // The earlier created file the report removed, whose access the file save makes there gets.
  std::string clearedName;
  std::optional<FileAccess> clearedAccess;
};

// The files the report opens stay open to the end of the run; the source is read whole at
// once, so that nothing that changes the file later changes what the run works on.
struct OpenFiles {
  std::unique_ptr<BufferedFileSink> report;
  std::optional<FileIdentity> reportFile;
  std::unique_ptr<File> temporary;
  std::unique_ptr<uint8_t[]> sourceData;  // not cleared before it is read into
  std::span<const uint8_t> sourceBytes;
  std::unique_ptr<File> source;  // reads sourceBytes
  uint64_t sourceLength = 0;
};

struct Run {
  explicit Run(Platform& p) : platform(p), consoleSink(p.console) { console.Attach(&consoleSink); }

  Platform& platform;
  RunOptions options;
  RunOutcome outcome;
  CommandState command;
  FileSettings files;
  OpenFiles open;
  ColourTable colours = kInitialColourTable;
  ParameterState parameters;
  SceneryCentre centre;
  ElementStore store;
  bool diagnoseFlag = false;
  ConsoleSink consoleSink;
  TextChannel console{true};
  TextChannel report{false};
  // Reused body buffers, so that loops over elements do not allocate: scratch belongs to the
  // element checks, SetElementRange and save; body and rebuilt to the instruction at work.
  Body scratch;
  Body body;
  Body rebuilt;
};

}  // namespace vek
