/*
 * Restores the parameters that belong to one object; frequency, identifier, runway values and
 * fsNorth are left as they are.
 */
#include "run/parameters.h"

namespace vek {

void ResetParameters(ParameterState& p, const SceneryCentre& centre) {
  p.dotSpacing = 8;
  p.scale = -1;
  p.range = -1;
  p.objectClass = 8;
  for (int i = 1; i <= kCustomValueCount; ++i) p.customValues[static_cast<size_t>(i)] = 0.5F;
  // A position already set stays; bytes and real are filled together so that they agree.
  if (!p.northBytes) {
    p.northBytes = centre.northBytes;
    p.northValue = centre.north;
  }
  if (!p.eastBytes) {
    p.eastBytes = centre.eastBytes;
    p.eastValue = centre.east;
  }
  p.altitudeBytes = {};
  p.pitchBytes = {};
  p.bankBytes = {};
  p.headingBytes = {};
  p.xBytes = {};
  p.yBytes = {};
  p.zBytes = {};
  for (int i = 1; i <= kMessageCount; ++i) p.messages[static_cast<size_t>(i)].clear();
}

}  // namespace vek
