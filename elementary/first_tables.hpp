#pragma once

// The tables of the double-double first path, in both builds, as exact hex
// literals (elementary/first_tables.cpp, generated with MPFR by
// tests/elementary/generate_tables.cpp).

#include "elementary/first_double_double.hpp"

namespace elementary {

// 1/n!, n = 0 .. 15, rounded to 53 bits: the first path's coefficients.
inline constexpr int kInvFactorialCount = 16;
extern const double kInvFactorialD[kInvFactorialCount];

// 2^(j/256), j = 0 .. 255, as hi + lo: hi rounded to a double, lo the
// remainder rounded (error below 2^-106 relative).
extern const DoubleDouble kFirstExpTable[256];

// sin(j pi/1024) and cos(j pi/1024), j = 0 .. 511 (the first quadrant), each
// as hi + lo like kFirstExpTable: v = {sin hi, sin lo, cos hi, cos lo}, so
// that the path picks either by an offset.
struct FirstSinCosEntry {
    double v[4];
};
inline constexpr int kFirstSinCosTableSize = 512;
extern const FirstSinCosEntry kFirstSinCosTable[kFirstSinCosTableSize];

}  // namespace elementary
