// The parameter state: everything an instruction needs besides its own argument items. Set by
// instructions/generate/parameter_instructions.h and instructions/select/selection.h; kept in
// the Run (run.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scenery/encoding.h"

namespace vek {

// The source header's centre, the default current position.
struct SceneryCentre {
  double east = 0;
  double north = 0;
  std::optional<CoordinateBytes> eastBytes;
  std::optional<CoordinateBytes> northBytes;
};

inline constexpr int kCustomValueCount = 20;
inline constexpr int kMessageCount = 3;

struct ParameterState {
  // The position twice: reals for "relative" to compute from, bytes for the records.
  double northValue = 0;
  double eastValue = 0;
  std::optional<CoordinateBytes> northBytes;
  std::optional<CoordinateBytes> eastBytes;
  int16_t fsNorth = 0;
  WordBytes headingBytes{};
  WordBytes pitchBytes{};
  WordBytes bankBytes{};
  WordBytes xBytes{};
  WordBytes yBytes{};
  WordBytes zBytes{};
  std::array<uint8_t, 4> altitudeBytes{};
  int16_t scale = 0;
  int16_t range = 0;
  int16_t objectClass = 0;
  int16_t dotSpacing = 0;
  std::array<float, kCustomValueCount + 1> customValues{};  // 1 to 20
  std::string frequency;
  std::string identifier;
  std::array<std::string, kMessageCount + 1> messages;  // 1 to 3
  int16_t runwayNE = 0;
  int16_t runwaySE = 0;
  int16_t runwaySW = 0;
  int16_t runwayNW = 0;
  std::string criterionWord;
  int16_t criterionNumber = 0;
  int16_t dayColour = 0;
  int16_t duskColour = 0;
  int16_t nightColour = 0;
};

// Puts the per-object parameters back to their defaults; an empty position becomes the centre.
void ResetParameters(ParameterState& parameters, const SceneryCentre& centre);

}  // namespace vek
