#pragma once

// The extended type of the program's arithmetic: 64-bit significand, 15-bit
// exponent, rounding to nearest-even after every operation.
//
// Where `long double` is the x87 extended format (x86 with GCC or clang), Ext
// is `long double` and the x87 does the arithmetic. Everywhere else (arm64,
// where long double is binary128; macOS arm64 and MSVC, where it is binary64)
// and wherever HOPSCOTCH_SOFT_EXTENDED is defined, Ext is SoftExtended, our
// integer implementation of the same format and the same roundings. The
// scheme and the model are written once, in Ext; so are their constants:
// literals of extended values that are not doubles are hexadecimal with the
// suffix _ext, exact in both modes; doubles convert exactly.

#include <cfloat>

#if !defined(HOPSCOTCH_SOFT_EXTENDED) && !(LDBL_MANT_DIG == 64 && (defined(__i386__) || defined(__x86_64__)))
#error "no x87 extended long double here: build with HOPSCOTCH_SOFT_EXTENDED (the CMake build does so by itself)"
#endif

#if defined(HOPSCOTCH_SOFT_EXTENDED)

#include "extended/soft_extended.hpp"

using Ext = extended::SoftExtended;
inline constexpr bool ExtIsX87 = false;

#else

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 extended format here");

using Ext = long double;
inline constexpr bool ExtIsX87 = true;

// An extended literal: a hexadecimal literal of at most 64 significant bits
// is exact as a long double.
constexpr long double operator""_ext(long double v) { return v; }

#endif
