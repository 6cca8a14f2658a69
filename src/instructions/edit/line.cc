#include "instructions/edit/line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

constexpr size_t kLineColourEnd = 25;  // the colour command 12 cc ends here
constexpr size_t kPointLength = 4;
constexpr size_t kLineColourBlockLength = 31;
constexpr size_t kDotRecordLength = 14;
constexpr int16_t kDefaultDotSpacing = 8;

bool AnotherPointFollows(uint8_t flag) {
  return flag == kDottedNext || flag == kPlainNext || flag == kPlainNextAlternate;
}

size_t PointOffset(size_t k) { return kFirstPoint + kPointStride * k; }

void AppendLineColourBlock(Body& out, const ParameterState& p) {
  const auto night = static_cast<uint8_t>(p.nightColour);
  const auto dusk = static_cast<uint8_t>(p.duskColour);
  const auto day = static_cast<uint8_t>(p.dayColour);
  const std::array<uint8_t, kLineColourBlockLength> block = {
      0x0B, 0x05,  0x00, 0x58, 0x58,              // altered-element marker
      0x23, 0x0C,  0x00, 0x8C, 0x02, 0x04, 0x00,  // night group
      0x12, night,                                //
      0x0B, 0x11,  0x00,                          //
      0x23, 0x0C,  0x00, 0x8C, 0x02, 0x02, 0x00,  // dusk group
      0x12, dusk,                                 //
      0x0B, 0x05,  0x00,                          // day group
      0x12, day};
  out.insert(out.end(), block.begin(), block.end());
}

void SetLengthWord(Body& body) {
  WriteWord(body, kLengthOffset, static_cast<int32_t>(body.size()));
}

// The last point of the list: point 1 at least, then one more for every byte after a point
// that announces another.
size_t LastPoint(std::span<const uint8_t> body) {
  size_t k = 1;
  while (PointOffset(k) + kPointLength < body.size() &&
         AnotherPointFollows(body[PointOffset(k) + kPointLength])) {
    ++k;
  }
  return k;
}

void AppendDotRecord(Body& out, std::span<const uint8_t> body, size_t start, size_t end,
                     int16_t spacing) {
  const int16_t startFirst = ReadSignedWord(body, start);
  const int16_t startSecond = ReadSignedWord(body, start + 2);
  const int16_t endFirst = ReadSignedWord(body, end);
  const int16_t endSecond = ReadSignedWord(body, end + 2);
  const double dx = static_cast<double>(endFirst) - startFirst;
  const double dy = static_cast<double>(endSecond) - startSecond;

  const size_t at = out.size();
  out.resize(at + kDotRecordLength, 0);
  out[at] = 0x2A;
  WriteWord(out, at + 1, startFirst);
  WriteWord(out, at + 5, startSecond);
  WriteWord(out, at + 7, endFirst);
  WriteWord(out, at + 11, endSecond);
  out[at + 13] = static_cast<uint8_t>(DotCount(std::sqrt(dx * dx + dy * dy), spacing));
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
  const int32_t dots = ToInteger32(static_cast<double>(length) / spacing + 1);
  return std::clamp(dots, 2, 255);
}

void ChangeLineColours(Run& run, int number) {
  if (SkipColourChange(run, kLineClass, number)) return;
  Body& body = run.body;
  run.store.GetElement(kLineClass, number, body);
  if (CheckBodyLength(run, body, kLineColourEnd, kLineClass, number)) return;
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
  rebuilt.assign(body.begin(), body.begin() + kMarkerOffset);
  AppendLineColourBlock(rebuilt, p);
  rebuilt.insert(rebuilt.end(), body.begin() + kLineColourEnd, body.end());
  SetLengthWord(rebuilt);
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
  rebuilt.assign(body.begin(), body.begin() + kMarkerOffset);
  AppendLineColourBlock(rebuilt, p);
  if (p.dotSpacing < 1 || p.dotSpacing > 128) p.dotSpacing = kDefaultDotSpacing;

  // The first segment is dotted whatever the byte after point 0 holds.
  bool dotted = true;
  for (size_t k = 1; k <= last; ++k) {
    if (dotted) AppendDotRecord(rebuilt, body, PointOffset(k - 1), PointOffset(k), p.dotSpacing);
    if (k < last) dotted = body[PointOffset(k) + kPointLength] == kDottedNext;
  }
  SetLengthWord(rebuilt);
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
