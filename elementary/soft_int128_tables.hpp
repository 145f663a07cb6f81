#pragma once

// Constants and tables of the integer exp, sin and cos, as integers that
// every platform reads the same (solver/soft_elementary_tables.cpp, generated
// with MPFR by tests/elementary/generate_soft_tables.cpp). A fixed-point
// constant "at 2^-s" is the integer nearest to value * 2^s unless noted.

#include <cstdint>

#include "elementary/soft_int128.hpp"
#include "extended/uint128.hpp"

namespace softelem {

// The 128-bit integer of extended/uint128.hpp.
using extended::Add;
using extended::Mul64;
using extended::MulHi128;
using extended::MulHi128x64;
using extended::MulHi64;
using extended::NegateIf;
using extended::ShiftLeft;
using extended::ShiftRight;
using extended::Sub;
using extended::U128;

struct ExpTables {
    uint64_t invLn2Over256;  // 256/ln2 at 2^-55
    uint64_t ln2Over256[3];  // ln2/256 at 2^-192, least significant word first
    // 1/n! for n = 9, 8, 7, 6, 5, 4 at 2^-82, 2^-79, 2^-76, 2^-73, 2^-70,
    // 2^-68, and 1/3! at 2^-130.
    uint64_t poly[6];
    U128 invFactorial3;
    Bits overflowBound;  // largest x with exp(x) rounding to a finite value
    Bits zeroBound;      // largest x with exp(x) rounding to +0
    U128 table[256];     // 2^(j/256) at 2^-127
};

struct TrigTables {
    uint64_t twoOverPi[3];  // floor(2/pi * 2^192), least significant word first
    U128 piOver2;           // pi/2 at 2^-127
    // sin: 1/9!, 1/7!, 1/5! at 2^-82, 2^-76, 2^-70 and 1/3! at 2^-130;
    // cos: 1/10!, 1/8!, 1/6! at 2^-85, 2^-79, 2^-73 and 1/4! at 2^-132.
    uint64_t sinPoly[3];
    U128 sinInvFactorial3;
    uint64_t cosPoly[3];
    U128 cosInvFactorial4;
    // sin(j pi/512) and cos(j pi/512) at 2^-128 for j = 1 .. 255 (entry 0,
    // never read, holds zeros).
    struct Entry {
        U128 sin, cos;
    } table[256];
};

// The accurate path's constants (elementary_accurate_core.cpp): word 0 the
// units, words 1..9 32-bit fraction digits, truncated; 2/pi to 640 bits as
// the sum of twoOverPiWords[i] * 2^(-32(i+1)), truncated; pi/4 rounded down
// to an extended number.
struct AccurateTables {
    uint32_t ln2Words[10];
    uint32_t piOver2Words[10];
    uint32_t twoOverPiWords[20];
    Bits piOver4Down;
};

extern const ExpTables kExpTables;
extern const TrigTables kTrigTables;
extern const AccurateTables kAccurateTables;

}  // namespace softelem
