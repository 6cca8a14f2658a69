// The number forms as the report first wrote them, kept to check faster forms against: an
// integer, a 32-bit real, the picture field and the hexadecimal text, built the plain way.
#pragma once

#include <cstdint>
#include <string>

namespace vek::reference {

std::string IntegerForm(int32_t n);
std::string SingleForm(float x);
std::string PictureField(double value);
std::string HexText(int32_t n);

}  // namespace vek::reference
