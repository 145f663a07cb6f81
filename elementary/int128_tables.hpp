#pragma once

// Constants and tables of the 128-bit integer path (int128_*.cpp), as
// integers that every platform reads the same (elementary/int128_tables.cpp,
// generated with MPFR by tests/elementary/generate_integer_tables.cpp). A
// fixed-point constant "at 2^-s" is the integer nearest to value * 2^s unless
// noted.

#include <cstdint>

#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace elementary {

struct Int128ExpTables {
    uint64_t invLn2Over256;  // 256/ln2 at 2^-55
    uint64_t ln2Over256[3];  // ln2/256 at 2^-192, least significant word first
    // 1/n! for n = 9, 8, 7, 6, 5, 4 at 2^-82, 2^-79, 2^-76, 2^-73, 2^-70,
    // 2^-68, and 1/3! at 2^-130.
    uint64_t poly[6];
    extended::U128 invFactorial3;
    extended::Bits overflowBound;  // largest x with exp(x) rounding to a finite value
    extended::Bits zeroBound;      // largest x with exp(x) rounding to +0
    extended::U128 table[256];     // 2^(j/256) at 2^-127
};

struct Int128SinCosTables {
    extended::U128 piOver2;  // pi/2 at 2^-127
    // sin: 1/9!, 1/7!, 1/5! at 2^-82, 2^-76, 2^-70 and 1/3! at 2^-130;
    // cos: 1/10!, 1/8!, 1/6! at 2^-85, 2^-79, 2^-73 and 1/4! at 2^-132.
    uint64_t sinPoly[3];
    extended::U128 sinInvFactorial3;
    uint64_t cosPoly[3];
    extended::U128 cosInvFactorial4;
    // sin(j pi/512) and cos(j pi/512) at 2^-128 for j = 1 .. 255 (entry 0,
    // never read, holds zeros).
    struct Entry {
        extended::U128 sin, cos;
    } table[256];
};

extern const Int128ExpTables kInt128ExpTables;
extern const Int128SinCosTables kInt128SinCosTables;

}  // namespace elementary
