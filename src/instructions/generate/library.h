// Object library placement: a record from a library scenery file, with the current parameters
// written at the places its patch table names, added as a new element. The parameters:
// parameter_instructions.h; the library directory: instructions/settings/settings.h.
#pragma once

#include "run/run.h"

namespace vek {

// Places the object of the library file named by run.files.libraryName.
void PlaceLibraryObject(Run& run);
void LibraryInstruction(Run& run);

}  // namespace vek
