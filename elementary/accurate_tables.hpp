#pragma once

// The constants of the 288-bit accurate path (accurate.cpp), in both builds,
// as integers (elementary/accurate_tables.cpp, generated with MPFR by
// tests/elementary/generate_integer_tables.cpp).

#include <cstdint>

#include "extended/format.hpp"

namespace elementary {

// ln2 and pi/2 as fixed-point numbers: word 0 the units, words 1..9 32-bit
// fraction digits, truncated; pi/4 rounded down to an extended number. (The
// bits of 2/pi are in reduction_tables.hpp.)
struct AccurateTables {
    uint32_t ln2Words[10];
    uint32_t piOver2Words[10];
    extended::Bits piOver4Down;
};

extern const AccurateTables kAccurateTables;

}  // namespace elementary
