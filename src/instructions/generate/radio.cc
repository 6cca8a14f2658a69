/*
 * Builds a communication record byte by byte from the parameter state and appends it to the navaid
 * class. BuildComElement does the work for both instructions; its flag adds the identifier and the
 * extra lead bytes of an ATIS record. The values are checked first, then the variable-length block
 * is laid behind a zeroed head, and the head is filled in last, once the total length is known.
 * The closing reset clears the messages and the range, while frequency, identifier and runway
 * values stay for the next record.
 */
#include "instructions/generate/radio.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/text.h"
#include "instructions/edit/checks.h"
#include "run/diagnostics.h"
#include "run/screen.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"

namespace vek {

namespace {

constexpr size_t kComHeadLength = 28;
constexpr uint8_t kComType[] = {11, 14, 0};
constexpr size_t kComNameLength = 11;
constexpr uint8_t kRadioBlockStart = 30;
constexpr uint8_t kMessageLead[] = {30, 55, 82, 60};
constexpr uint8_t kBeforeIdentifier = 133;
constexpr uint8_t kAfterIdentifier[] = {130, 128, 139, 137, 132, 138, 136, 134};
constexpr uint8_t kBeforeThirdMessage[] = {135, 140};
constexpr uint8_t kRadioBlockEnd = 0;

void Append(Body& record, std::span<const uint8_t> bytes) {
  record.insert(record.end(), bytes.begin(), bytes.end());
}

void Append(Body& record, std::string_view text) {
  record.insert(record.end(), text.begin(), text.end());
}

}  // namespace

// The guard keeps substr from starting past the end, which would throw. With "123.45", characters
// 2 to 3 give 23 and 5 to 6 give 45; a text of three characters gives 0 for the second piece.
int16_t FrequencyPiece(std::string_view frequency, size_t first, size_t last) {
  if (first > frequency.size()) return 0;
  return ToInteger(NumberValue(frequency.substr(first - 1, last - first + 1)));
}

bool CheckFrequencyPiece(Run& run, int32_t piece) {
  if (piece >= 0 && piece <= 99) return false;
  run.report.Text("Error: value over 99 or under 0 [").Int(piece).Text("]").End();
  NoteSkip(run, "value " + std::to_string(piece) + " is over 99 or under 0 (instruction skipped)");
  return true;
}

WordBytes PositionWord(const std::optional<CoordinateBytes>& coordinate) {
  if (!coordinate) return {0, 0};
  return {(*coordinate)[2], (*coordinate)[3]};
}

void BuildComElement(Run& run, bool isAtis) {
  RequireReport(run);
  ParameterState& p = run.parameters;
  const int16_t first = FrequencyPiece(p.frequency, 2, 3);
  const int16_t second = FrequencyPiece(p.frequency, 5, 6);
  // A refused record changes nothing, so the messages and the range stay for a corrected retry.
  if (CheckFrequencyPiece(run, first) || CheckFrequencyPiece(run, second)) return;
  const std::array<int16_t, 4> runways = {p.runwayNE, p.runwaySE, p.runwaySW, p.runwayNW};
  for (int16_t value : runways) {
    if (CheckColourValue(run, value)) return;
  }
  for (int i = 1; i <= kMessageCount; ++i) p.messages[static_cast<size_t>(i)] += ' ';

  Body& record = run.rebuilt;
  record.assign(kComHeadLength, 0);
  const size_t block = record.size();
  // The two zeros hold the place of the block length, written at block + 1 once the size is known.
  // The pieces go in reverse: "123.45" stores 45 and then 23, each as BCD.
  record.insert(record.end(), {kRadioBlockStart, 0, 0, ToBcd(second), ToBcd(first)});
  for (int16_t value : runways) record.push_back(static_cast<uint8_t>(value));
  Append(record, kMessageLead);
  Append(record, p.messages[1]);
  if (isAtis) {
    record.push_back(kBeforeIdentifier);
    Append(record, p.identifier);
    Append(record, kAfterIdentifier);
  }
  Append(record, p.messages[2]);
  if (isAtis) Append(record, kBeforeThirdMessage);
  Append(record, p.messages[3]);
  // With empty messages a COM block is 5 + 4 + 4 + 3 spaces + this byte = 17 bytes, which makes
  // the record 28 + 17 = 45 long.
  record.push_back(kRadioBlockEnd);
  // Over-long messages wrap these words, but the store refuses such a body before it is kept.
  WriteWord(record, block + 1, static_cast<int32_t>(record.size() - block));

  // A negative range means that none was given, since ResetParameters leaves -1.
  if (p.range < 0) p.range = 128;
  record[0] = kRecordStart;
  WriteWord(record, kLengthOffset, static_cast<int32_t>(record.size()));
  const WordBytes north = PositionWord(p.northBytes);
  const WordBytes east = PositionWord(p.eastBytes);
  record[3] = north[0];
  record[4] = north[1];
  record[5] = east[0];
  record[6] = east[1];
  WriteWord(record, kRangeOffset, p.range);
  std::copy(std::begin(kComType), std::end(kComType), record.begin() + kTypeOffset);
  std::fill_n(record.begin() + kTypeOffset + 3, kComNameLength, uint8_t{' '});
  std::copy(kAlteredMarker.begin(), kAlteredMarker.end(), record.begin() + kMarkerOffset);

  run.store.AppendElement(kNavaidClass, record);
  ResetParameters(p, run.centre);
}

void AtisInstruction(Run& run) { BuildComElement(run, true); }

void ComInstruction(Run& run) { BuildComElement(run, false); }

}  // namespace vek
