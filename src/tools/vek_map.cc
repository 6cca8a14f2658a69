// vek-map [--compare] SCENERY... [OUTPUT.svg]: draws a scenery file, or a created file over its
// source, as a map. A signal leaves either no map or the whole map, and no temporary name.
#include "base/program.h"
#include "tools/map.h"

int main(int argc, char** argv) { return vek::RunPosixProgram(argc, argv, vek::RunVekMap); }
