#include "instructions/edit/area.h"

#include <array>
#include <cstdint>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/args.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

constexpr size_t kAreaColourOffset = 26;
constexpr size_t kAreaColourEnd = 28;  // the colour command 25 E2 02 cc 00 ends here
constexpr size_t kAreaColourBlockLength = 40;

void AppendAreaColourBlock(Body& out, const ParameterState& p) {
  const auto night = static_cast<uint8_t>(p.nightColour);
  const auto dusk = static_cast<uint8_t>(p.duskColour);
  const auto day = static_cast<uint8_t>(p.dayColour);
  const std::array<uint8_t, kAreaColourBlockLength> block = {
      0x0B, 0x05, 0x00, 0x58,  0x58,              // altered-element marker
      0x23, 0x0F, 0x00, 0x8C,  0x02, 0x04, 0x00,  // night group
      0x25, 0xE2, 0x02, night, 0x00,              //
      0x0B, 0x17, 0x00,                           //
      0x23, 0x0F, 0x00, 0x8C,  0x02, 0x02, 0x00,  // dusk group
      0x25, 0xE2, 0x02, dusk,  0x00,              //
      0x0B, 0x08, 0x00,                           // day group
      0x25, 0xE2, 0x02, day,   day};
  out.insert(out.end(), block.begin(), block.end());
}

void SelectAreas(Run& run, int cls) {
  ParameterState& p = run.parameters;
  if (p.criterionWord == "number") {
    ChangeAreaColours(run, cls, p.criterionNumber);
  } else if (p.criterionWord == "range") {
    const int count = run.store.Count(cls);
    for (int n = 1; n <= count; ++n) {
      const ElementEntry& entry = run.store.Entry(cls, n);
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
  const ParameterState& p = run.parameters;
  Body& body = run.body;
  run.store.GetElement(cls, number, body);
  if (CheckBodyLength(run, body, kAreaColourEnd, cls, number)) return;

  Body& rebuilt = run.rebuilt;
  rebuilt.assign(body.begin(), body.begin() + kMarkerOffset);
  AppendAreaColourBlock(rebuilt, p);
  rebuilt.insert(rebuilt.end(), body.begin() + kAreaColourEnd, body.end());
  WriteWord(rebuilt, kLengthOffset, static_cast<int32_t>(rebuilt.size()));
  run.store.StoreElement(cls, number, rebuilt,
                         static_cast<int32_t>(rebuilt.size()) - static_cast<int32_t>(body.size()));
}

void RiverInstruction(Run& run) { SelectAreas(run, kRiverClass); }

void PolyInstruction(Run& run) { SelectAreas(run, kPolygonClass); }

void PatchInstruction(Run& run) {
  RequireReport(run);
  const int16_t oldColour = NextInteger(run);
  const int16_t newColour = NextInteger(run);
  if (CheckColourValue(run, oldColour) || CheckColourValue(run, newColour)) return;
  const int count = run.store.Count(kPolygonClass);
  for (int i = 1; i <= count; ++i) {
    if (run.store.Entry(kPolygonClass, i).color != oldColour) continue;
    Body& polygon = run.body;
    run.store.GetElement(kPolygonClass, i, polygon);
    if (CheckBodyLength(run, polygon, kAreaColourOffset + 1, kPolygonClass, i)) continue;
    polygon[kAreaColourOffset] = static_cast<uint8_t>(newColour);

    // The copy carries the marker in front of the polygon's own colour command.
    Body& copy = run.rebuilt;
    copy.assign(polygon.begin(), polygon.begin() + kMarkerOffset);
    copy.insert(copy.end(), kAlteredMarker.begin(), kAlteredMarker.end());
    copy.insert(copy.end(), polygon.begin() + kMarkerOffset, polygon.end());
    WriteWord(copy, kLengthOffset,
              ReadUnsignedWord(copy, kLengthOffset) + static_cast<int32_t>(kAlteredMarker.size()));
    run.store.AppendElement(kGateClass, copy);
    SetElementRange(run, kPolygonClass, i, 0);
  }
}

void SetRangeInstruction(Run& run) {
  const int cls = NextInteger(run);
  const int number = NextInteger(run);
  const int32_t value = ToInteger32(NumberValue(NextItem(run)));
  SetElementRange(run, cls, number, value);
}

}  // namespace vek
