#include "instructions/generate/navaid.h"

#include <array>

#include "instructions/generate/radio.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

constexpr size_t kNavaidLength = 20;

}  // namespace

void BuildNavaidElement(Run& run, uint8_t type) {
  RequireReport(run);
  ParameterState& p = run.parameters;
  uint8_t low = 0;
  uint8_t high = 0;
  if (type == kNdbType) {
    // Kilohertz "ddd": the hundreds digit alone, then the last two digits as a digit pair. A
    // single character is worth 0 to 9, so only the pair can be refused.
    const int16_t tens = FrequencyPiece(p.frequency, 2, 3);
    if (CheckFrequencyPiece(run, tens)) return;
    high = static_cast<uint8_t>(FrequencyPiece(p.frequency, 1, 1) % 10);
    low = ToBcd(tens);
  } else {
    const int16_t first = FrequencyPiece(p.frequency, 2, 3);
    const int16_t second = FrequencyPiece(p.frequency, 5, 6);
    if (CheckFrequencyPiece(run, first) || CheckFrequencyPiece(run, second)) return;
    high = ToBcd(first);
    low = ToBcd(second);
  }
  if (p.range < 0) p.range = 128;

  const WordBytes north = PositionWord(p.northBytes);
  const WordBytes east = PositionWord(p.eastBytes);
  Body& record = run.rebuilt;
  record.assign(kNavaidLength, 0);
  record[0] = kRecordStart;
  WriteWord(record, kLengthOffset, static_cast<int32_t>(kNavaidLength));
  record[3] = north[0];
  record[4] = north[1];
  record[5] = east[0];
  record[6] = east[1];
  WriteWord(record, kRangeOffset, p.range);
  record[kTypeOffset] = type;
  record[kFrequencyOffset] = low;
  record[kFrequencyOffset + 1] = high;
  // East and north once more as whole coordinates (zero fraction) at 12 and 16.
  record[14] = east[0];
  record[15] = east[1];
  record[18] = north[0];
  record[19] = north[1];
  run.store.AppendElement(kNavaidClass, record);
}

void VorInstruction(Run& run) { BuildNavaidElement(run, kVorType); }

void NdbInstruction(Run& run) { BuildNavaidElement(run, kNdbType); }

}  // namespace vek
