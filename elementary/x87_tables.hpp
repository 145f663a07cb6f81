#pragma once

// Constants and tables of the x87 ladder's short path and path in pairs, in
// the x87 build only, as exact hex literals (elementary/x87_tables.cpp,
// generated with MPFR by tests/elementary/generate_tables.cpp). The 53-bit
// 1/n! of the first path's tables serve these paths too.

#include "elementary/first_tables.hpp"

namespace elementary {

// 1/n!, n = 0 .. 15, rounded to 64 bits, for the terms that need more than
// the 53 bits of kInvFactorialD.
extern const long double kInvFactorial[kInvFactorialCount];

// Pieces of at most 53 significant bits are stored as double: exact, and
// quicker for the x87 to load than a long double.

// exp, both paths.
struct X87ExpConstants {
    // ln2/256 = c1 + c2a + c2b + c3 to about 2^-168. c1 has 41 significant
    // bits (last at 2^-49), c2a 23 (last at 2^-72), c2b 32, so k*c1, k*c2a,
    // k*c2b are exact for |k| < 2^23.
    double c1, c2a, c2b;
    double c3;  // rounded to 53 bits
    long double invLn2Over256;  // 256/ln2, rounded
    long double overflowBound;  // largest x with exp(x) rounding to a finite value
    long double zeroBound;      // largest x with exp(x) rounding to +0
};

// 2^(j/256) = hi1 + hi2 + lo. hi1 + hi2 is 2^(j/256) rounded to 64 bits, cut
// into pieces of at most 32 significant bits each, so that their products
// with a 32-bit number are exact; lo is the remainder rounded to 53 bits
// (|error| below 2^-117 relative).
struct X87ExpEntry {
    double hi1, hi2, lo;
};

// sin and cos, the path in pairs.
struct PairSinCosConstants {
    // pi/2 = p1 + p2a + p2b + p3 to about 2^-175. p1 has 48 significant bits
    // and p2a, p2b 32 each, so k*p1, k*p2a, k*p2b are exact for k < 2^16.
    double p1, p2a, p2b;
    long double p3;
    long double twoOverPi;    // 2/pi, rounded
    long double piOver4Down;  // pi/4 rounded down
};

// sin(j/256) and cos(j/256), each as two 32-bit pieces of the 64-bit rounded
// value plus the remainder rounded to 53 bits (|error| below 2^-117
// relative).
struct PairSinCosEntry {
    double sinHi1, sinHi2, sinLo;
    double cosHi1, cosHi2, cosLo;
};

inline constexpr int kPairSinCosTableSize = 203;  // j = 0 .. 202 covers [0, pi/4 + 2^-9]

// The short path, the leanest of the x87's evaluations.
struct ShortConstants {
    // ln2/256 = kX87Exp.c1 + ln2Low, ln2Low rounded to 64 bits (|error| below
    // 2^-114).
    long double ln2Low;
    // pi/1024 = p1 + p2: p1 with 47 significant bits (so k*p1 is exact for
    // |k| < 2^17), p2 the rest rounded to 64 bits (|error| below 2^-120).
    double p1;
    long double p2;
    // The multipliers that give k, rounded to 53 bits (a double loads in one
    // step): k may then miss the nearest integer to x*1024/pi (x*256/ln2) by
    // a relative 2^-52.9 of that product, which the bounds on r absorb.
    double inversePiOver1024;  // 1024/pi
    double invLn2Over256;      // 256/ln2
    // ln2Low, p2 and 1/3! (rounded to 64 bits) each as the sum of two
    // doubles (53 and 11 bits, exact): two 8-byte loads cost much less than
    // one 10-byte load on the x87.
    double ln2LowHi, ln2LowLo;
    double p2Hi, p2Lo;
    double sixthHi, sixthLo;
};

// sin(j pi/1024) and cos(j pi/1024), j = 0 .. 511 (the first quadrant), each
// in the pieces of PairSinCosEntry.
struct ShortPieces {
    double hi1, hi2, lo;
};
struct ShortSinCosEntry {
    ShortPieces sin, cos;
};
inline constexpr int kShortSinCosTableSize = 512;

extern const X87ExpConstants kX87Exp;
extern const X87ExpEntry kX87ExpTable[256];
extern const PairSinCosConstants kPairSinCos;
extern const PairSinCosEntry kPairSinCosTable[kPairSinCosTableSize];
extern const ShortConstants kShort;
extern const ShortSinCosEntry kShortSinCosTable[kShortSinCosTableSize];

}  // namespace elementary
