/*
 * Builds the help text at compile time as one string literal and returns a view of it, without
 * formatting or shared state. Option names, exit statuses and the limit of 499 items are written
 * out by hand, so a change in how the program behaves needs a matching change here. The same
 * limit, for instance, stands in the message that LoadItems writes when a command file holds too
 * many items.
 */
#include "driver/usage.h"

namespace vek {

namespace {

// At most 40 lines of at most 80 columns.
constexpr std::string_view kHelp =
    "Usage: vek [OPTION]... COMMANDFILE\n"
    "       vek --check COMMANDFILE\n"
    "       vek --help | --version\n"
    "\n"
    "VEK carries out the instructions of a command file against one scenery file\n"
    "(the source file, never written). It writes a report file listing every\n"
    "element and, on \"save\", the created file with all changes applied.\n"
    "\n"
    "COMMANDFILE is taken in upper case with the extension of its last part\n"
    "replaced by .DAT (./task runs ./TASK.DAT); the report file is the same name\n"
    "with .RPT. Items are separated by commas and CR LF line ends, \"quoted text\"\n"
    "is kept as written, and the list ends with END (at most 499 items before\n"
    "it). An item that is no instruction is a comment. A typical command file:\n"
    "\n"
    "  input,FIELD.SCN,output,NEWFIELD.SCN,report\n"
    "  find,color,7,color,12,4,8,line,save,END\n"
    "\n"
    "Options, before COMMANDFILE (-- ends them):\n"
    "  --yes          answer the save question with yes, without reading input\n"
    "  --strict       an instruction skipped or refused leaves the run done in part\n"
    "  --verbose      the changes of each class and the created file on stderr\n"
    "  --check        check the command file without running it\n"
    "  --depfile FILE [--deptarget NAME]...\n"
    "                 write FILE for make and ninja: the files the run wrote (or each\n"
    "                 NAME) depend on the files it read\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the program's name and version\n"
    "\n"
    "Exit status: 0 done; 1 stopped, or the console could not be written;\n"
    "2 usage error; 3 done in part (a save not confirmed, more than 499 items,\n"
    "or with --strict an instruction skipped); a run ended by a signal dies of it\n"
    "after \"Interrupted\". With --check: 0 nothing found or only notes,\n"
    "1 warnings or errors, 2 the command file cannot be read.\n"
    "\n"
    "vek-map SCENERY [OUTPUT.svg] draws a scenery file as a map, and with --compare\n"
    "what a run changed; vek-dump SCENERY prints it as text for review and diff.\n"
    "See vek(1) and share/doc/vek/commands.md for every instruction.\n";

}  // namespace

// The view points at a string literal, which lives as long as the program, so a caller may keep it
// without copying or freeing anything. Its size leaves out the literal's closing zero byte but
// takes in the final line feed, so a caller that prints it need add none.
std::string_view HelpText() { return kHelp; }

}  // namespace vek
