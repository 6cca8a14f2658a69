// vek-dump SCENERY | --json SCENERY | --assemble TEXT OUTPUT: a scenery file as text and back.
// A signal leaves either no scenery or the whole one, and no temporary name.
#include "base/program.h"
#include "tools/dump_command.h"

int main(int argc, char** argv) { return vek::RunPosixProgram(argc, argv, vek::RunVekDump); }
