// vek [OPTION]... COMMANDFILE: carries out a command file against one scenery file. A signal
// ends the run at the next instruction or at the save question, and it cleans up before it dies.
#include "base/program.h"
#include "driver/run_vek.h"

int main(int argc, char** argv) { return vek::RunPosixProgram(argc, argv, vek::RunVek); }
