/*
 * Recolours rivers and polygons and sets range words. For a time-of-day change, elements are
 * picked by number, range or colour; each one that passes its checks is fetched into run.body,
 * rebuilt in run.rebuilt and stored back under its number. Both buffers are shared by the run, so
 * their contents last only until the next element is worked on.
 */
#include "instructions/edit/area.h"

#include <cstdint>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/args.h"
#include "run/screen.h"
#include "scenery/blocks.h"
#include "scenery/layout.h"

namespace vek {

namespace {

void SelectAreas(Run& run, int cls) {
  ParameterState& p = run.parameters;
  if (p.criterionWord == "number") {
    ChangeAreaColours(run, cls, p.criterionNumber);
  } else if (p.criterionWord == "range") {
    const int count = run.store.Count(cls);
    for (int n = 1; n <= count; ++n) {
      const ElementEntry& entry = run.store.Entry(cls, n);
      // The limit itself is not selected: with a criterion number of 100, a range of 100 is passed
      // over and 101 is taken.
      if (entry.range <= p.criterionNumber) continue;
      // The colours stay behind for later instructions, even when this element is skipped.
      p.dayColour = entry.color;
      if (entry.color >= 0 && entry.color < kColourRows) {
        const ColourRow& row = run.colours[static_cast<size_t>(entry.color)];
        p.duskColour = row.duskValue;
        p.nightColour = row.nightValue;
      }
      ChangeAreaColours(run, cls, n);
    }
  } else if (p.criterionWord == "color") {
    const int count = run.store.Count(cls);
    for (int n = 1; n <= count; ++n) {
      if (run.store.Entry(cls, n).color == p.criterionNumber) ChangeAreaColours(run, cls, n);
    }
  } else {
    StopWithMessage(run, "No valid option found for find criterion");
  }
}

}  // namespace

void ChangeAreaColours(Run& run, int cls, int number) {
  if (SkipColourChange(run, cls, number)) return;
  Body& body = run.body;
  run.store.GetElement(cls, number, body);
  if (CheckBodyLength(run, body, ColourCommandEnd(cls), cls, number)) return;

  Body& rebuilt = run.rebuilt;
  WriteRecoloured(cls, body, CheckedColours(run.parameters), rebuilt);
  // The sizes are made signed before subtracting, since an unsigned difference would wrap for a
  // body that shrinks; 40 bytes rebuilt as 52 give 12.
  run.store.StoreElement(cls, number, rebuilt,
                         static_cast<int32_t>(rebuilt.size()) - static_cast<int32_t>(body.size()));
}

void RiverInstruction(Run& run) { SelectAreas(run, kRiverClass); }

void PolyInstruction(Run& run) { SelectAreas(run, kPolygonClass); }

void PatchInstruction(Run& run) {
  RequireReport(run);
  // Both items are taken before either is checked, so a refused old colour does not leave the new
  // one behind in the item list.
  const int16_t oldColour = NextInteger(run);
  const int16_t newColour = NextInteger(run);
  if (CheckColourValue(run, oldColour) || CheckColourValue(run, newColour)) return;
  const int count = run.store.Count(kPolygonClass);
  for (int i = 1; i <= count; ++i) {
    if (run.store.Entry(kPolygonClass, i).color != oldColour) continue;
    Body& polygon = run.body;
    run.store.GetElement(kPolygonClass, i, polygon);
    if (CheckBodyLength(run, polygon, kAreaColourOffset + 1, kPolygonClass, i)) continue;
    // The new colour goes into the fetched copy alone. The stored polygon keeps its old colour and
    // gets range 0 below, while the recoloured copy is appended under kGateClass.
    polygon[kAreaColourOffset] = static_cast<uint8_t>(newColour);
    Body& copy = run.rebuilt;
    WritePatchCopy(polygon, copy);
    run.store.AppendElement(kGateClass, copy);
    SetElementRange(run, kPolygonClass, i, 0);
  }
}

void SetRangeInstruction(Run& run) {
  const int cls = NextInteger(run);
  const int number = NextInteger(run);
  // Kept at 32 bits so that a value such as 40000 reaches the range check whole.
  const int32_t value = ToInteger32(NumberValue(NextItem(run)));
  SetElementRange(run, cls, number, value);
}

}  // namespace vek
