#include "driver/usage.h"

namespace vek {

namespace {

// One screen: at most 24 lines of at most 80 columns.
constexpr std::string_view kHelp =
    "Usage: vek COMMANDFILE\n"
    "       vek --help | --version\n"
    "\n"
    "VEK carries out the instructions of a command file against one scenery file\n"
    "(the source file, never written). It writes a report file listing every\n"
    "element and, on \"save\", the created file with all changes applied.\n"
    "\n"
    "COMMANDFILE is taken in upper case with its extension replaced by .DAT;\n"
    "the report file is the same name with .RPT. Items are separated by commas\n"
    "and CR LF line ends, \"quoted text\" is kept as written, and the list ends\n"
    "with END (at most 499 items before it). An item that is no instruction is\n"
    "a comment. A typical command file (two lines, or one item a line):\n"
    "\n"
    "  input,FIELD.SCN,output,NEWFIELD.SCN,report\n"
    "  find,color,7,color,12,4,8,line,save,END\n"
    "\n"
    "Exit status: 0 after a normal end (also when a save is declined),\n"
    "1 after a fatal stop, 2 when no command file is named.\n"
    "\n"
    "vek-map SCENERY [OUTPUT.svg] draws a scenery file as a map.\n"
    "See vek(1) and share/doc/vek/commands.md for every instruction.\n";

// The banner's name and version, as the run shows them, and the licence.
constexpr std::string_view kVersion =
    "VEK version 02\n"
    "Copyright (c) 2026 The VEK authors\n"
    "Free software under the MIT License (see LICENSE); there is NO WARRANTY.\n";

}  // namespace

std::string_view HelpText() { return kHelp; }

std::string_view VersionText() { return kVersion; }

std::optional<std::string_view> InformationRequest(int argc, const char* const* argv) {
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  std::string_view argument = argv[1];
  if (argument == "--help") return HelpText();
  if (argument == "--version") return VersionText();
  return std::nullopt;
}

}  // namespace vek
