/*
 * Hands an instruction its arguments by moving referenceNumber one item forward per call.
 */
#include "run/args.h"

#include "base/fatal.h"
#include "base/text.h"

namespace vek {

std::string NextItem(Run& run) {
  CommandState& c = run.command;
  // Slot 500 can still be read, reached from 499; the next call stops.
  if (c.referenceNumber >= kItemSlots) {
    Fail(Failure::kSubscriptOutOfRange, {}, "an argument item beyond the last item slot (500)");
  }
  ++c.referenceNumber;
  return c.items[static_cast<size_t>(c.referenceNumber)];
}

int16_t NextInteger(Run& run) { return ToInteger(NumberValue(NextItem(run))); }

double NextReal(Run& run) { return NumberValue(NextItem(run)); }

}  // namespace vek
