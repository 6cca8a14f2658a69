// The number forms as the report first wrote them, kept to check faster forms against: an
// integer, a 32-bit real and the picture field, built the plain way.
#pragma once

#include <cstdint>
#include <string>

namespace vek::reference {

std::string IntegerForm(int32_t n);
std::string SingleForm(float x);
std::string PictureField(double value);

}  // namespace vek::reference
