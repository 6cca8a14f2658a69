/*
 * Recolours lines or rebuilds them as dotted taxiways. Both instructions go through SelectLines,
 * which applies one operation to the line given by number or to the lines of one colour. The
 * operation checks the line, fetches it into run.body, builds the replacement in run.rebuilt and
 * stores it under the same number. The criterion, colours and dot spacing come from
 * run.parameters.
 */
#include "instructions/edit/line.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/screen.h"
#include "scenery/blocks.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

constexpr int16_t kDefaultDotSpacing = 8;

// The last point of the list: point 1 at least, then one more for every byte after a point
// that announces another.
size_t LastPoint(std::span<const uint8_t> body) {
  size_t k = 1;
  // The bounds test comes first, so that the byte after a point is read only inside the body. The
  // last point counted may itself run past the end, which the caller must check.
  while (PointOffset(k) + kPointLength < body.size() &&
         AnotherPointFollows(body[PointOffset(k) + kPointLength])) {
    ++k;
  }
  return k;
}

void AppendDots(Body& out, std::span<const uint8_t> body, size_t k, int16_t spacing) {
  const LinePoint start = ReadLinePoint(body, k - 1);
  const LinePoint end = ReadLinePoint(body, k);
  // Worked out in double, because 16-bit points can differ by 65535, whose square does not fit in
  // a signed 32-bit integer.
  const double dx = static_cast<double>(end.first) - start.first;
  const double dy = static_cast<double>(end.second) - start.second;
  AppendDotRecord(start, end, static_cast<uint8_t>(DotCount(std::sqrt(dx * dx + dy * dy), spacing)),
                  out);
}

template <void (*Operation)(Run&, int)>
void SelectLines(Run& run, std::string_view rangeMessage, std::string_view noOptionMessage) {
  const ParameterState& p = run.parameters;
  if (p.criterionWord == "number") {
    Operation(run, p.criterionNumber);
  } else if (p.criterionWord == "range") {
    StopWithMessage(run, rangeMessage);
  } else if (p.criterionWord == "color") {
    const int count = run.store.Count(kLineClass);
    for (int n = 1; n <= count; ++n) {
      if (run.store.Entry(kLineClass, n).color == p.criterionNumber) Operation(run, n);
    }
  } else {
    StopWithMessage(run, noOptionMessage);
  }
}

}  // namespace

int DotCount(double distance, int spacing) {
  // Distances between 16-bit points reach beyond 16 bits.
  const int32_t length = ToInteger32(distance);
  // At spacing 8 a length of 80 gives 11 dots, a length of 3 gives 1 and is raised to 2, and a
  // length of 4000 gives 501 and is cut to 255, the most a one-byte count can hold.
  const int32_t dots = ToInteger32(static_cast<double>(length) / spacing + 1);
  return std::clamp(dots, 2, 255);
}

void ChangeLineColours(Run& run, int number) {
  if (SkipColourChange(run, kLineClass, number)) return;
  Body& body = run.body;
  run.store.GetElement(kLineClass, number, body);
  if (CheckBodyLength(run, body, ColourCommandEnd(kLineClass), kLineClass, number)) return;
  const ParameterState& p = run.parameters;
  run.report.Text("changing line #")
      .Int(number)
      .Text(" to day:")
      .Int(p.dayColour)
      .Text(" dusk:")
      .Int(p.duskColour)
      .Text(" nite:")
      .Int(p.nightColour)
      .End();

  Body& rebuilt = run.rebuilt;
  WriteRecoloured(kLineClass, body, CheckedColours(p), rebuilt);
  run.store.StoreElement(kLineClass, number, rebuilt,
                         static_cast<int32_t>(rebuilt.size()) - static_cast<int32_t>(body.size()));
}

void ConvertLineToTaxiway(Run& run, int number) {
  if (SkipColourChange(run, kLineClass, number)) return;
  Body& body = run.body;
  run.store.GetElement(kLineClass, number, body);
  // Every point the list announces must lie inside the body.
  const size_t last = LastPoint(body);
  if (CheckBodyLength(run, body, PointOffset(last) + kPointLength, kLineClass, number)) return;

  ParameterState& p = run.parameters;
  Body& rebuilt = run.rebuilt;
  // The assignment also drops what an earlier element left in the shared buffer. Of the old line,
  // the bytes before the marker are carried over; the colour block and dot records replace the
  // rest.
  rebuilt.assign(body.begin(), body.begin() + kMarkerOffset);
  AppendColourBlock(kLineClass, CheckedColours(p), rebuilt);
  // The default replaces the stored spacing as well, so later instructions see 8.
  if (p.dotSpacing < 1 || p.dotSpacing > 128) p.dotSpacing = kDefaultDotSpacing;

  // The first segment is dotted whatever the byte after point 0 holds.
  bool dotted = true;
  for (size_t k = 1; k <= last; ++k) {
    if (dotted) AppendDots(rebuilt, body, k, p.dotSpacing);
    // The byte after point k decides whether the next segment is dotted. With last at 3 and
    // kDottedNext after point 2 but not after point 1, segments 1 and 3 get dots and segment 2
    // stays a gap. The byte after the last point is not read, as it may lie past the body.
    if (k < last) dotted = body[PointOffset(k) + kPointLength] == kDottedNext;
  }
  // Comes after the loop, since the size is final only once the dot records are in.
  WriteWord(rebuilt, kLengthOffset, static_cast<int32_t>(rebuilt.size()));
  run.store.StoreElement(kLineClass, number, rebuilt,
                         static_cast<int32_t>(rebuilt.size()) - static_cast<int32_t>(body.size()));

  run.report.Text(" Executed: taxiway as element type")
      .Int(kLineClass)
      .Text("  #")
      .Int(number)
      .Text(" day:")
      .Int(p.dayColour)
      .Text(" dusk:")
      .Int(p.duskColour)
      .Text(" nite:")
      .Int(p.nightColour)
      .End();
}

void LineInstruction(Run& run) {
  SelectLines<ChangeLineColours>(run, "SIZE/RANGE: invalid option for LINE criterion",
                                 "No valid option found for line criterion");
}

void TaxiInstruction(Run& run) {
  SelectLines<ConvertLineToTaxiway>(run, "SIZE/RANGE: invalid option for TAXI criterion",
                                    "No valid option found for taxi criterion");
}

}  // namespace vek
