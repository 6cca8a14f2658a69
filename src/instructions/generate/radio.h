// ATIS and COM records: a communication frequency at the current position, with the runway
// values and messages, added to the navaid class. Also the frequency and position pieces that
// the other radio records share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "run/run.h"

namespace vek {

// The integer value of characters first to last (counted from 1) of a frequency text; characters
// past the end give nothing, and an empty piece gives 0.
int16_t FrequencyPiece(std::string_view frequency, size_t first, size_t last);
// A piece that is no digit pair refuses the record: the value error line, and true.
bool CheckFrequencyPiece(Run& run, int32_t piece);
// The integer word of a coordinate (its bytes 2 and 3); an empty position gives 0, 0.
WordBytes PositionWord(const std::optional<CoordinateBytes>& coordinate);

void BuildComElement(Run& run, bool isAtis);
void AtisInstruction(Run& run);
void ComInstruction(Run& run);

}  // namespace vek
