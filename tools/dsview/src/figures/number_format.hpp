#pragma once

// Turning numbers into text for tables, exports and pictures.

#include <string>

namespace dsview {

// The shortest decimal that reads back as the same double ("nan", "inf" and
// "-inf" for the others).
std::string FormatExact(double value);

// printf-style fixed notation with `decimals` digits after the point, every
// digit of it (1e306 is 307 digits before the point).
std::string FormatFixed(double value, int decimals);

// A figure for a column `width` characters wide: fixed notation with
// `decimals` digits after the point where that fits, otherwise scientific
// notation with as many digits as fit (a value from a file that is not a
// run's can be 1e306). Not padded.
std::string FormatInColumn(double value, int width, int decimals);

}  // namespace dsview
