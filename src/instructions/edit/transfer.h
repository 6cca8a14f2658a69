// Deleting an element, and copying one element's bytes out to an export file and back in as a
// new element. The export's name guard: run/names.h; the checks they make: checks.h.
#pragma once

#include "run/run.h"

namespace vek {

// "delete" class, number: empties the element; save writes nothing for it.
void DeleteInstruction(Run& run);
// "export" file, class, number: the element's current body becomes the whole file.
void ExportInstruction(Run& run);
// "import" file, class: the file's bytes become a new element at the end of the class.
void ImportInstruction(Run& run);

}  // namespace vek
