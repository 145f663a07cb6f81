#pragma once

// Turning numbers into text for tables, exports and pictures.

#include <string>

namespace dsview {

// The shortest decimal that reads back as the same double ("nan", "inf" and
// "-inf" for the others).
std::string FormatExact(double value);

// printf-style fixed notation with `decimals` digits after the point.
std::string FormatFixed(double value, int decimals);

}  // namespace dsview
