#pragma once

// Constants and tables of the elementary functions, as exact hex literals
// (solver/elementary_tables.cpp, generated with MPFR by
// tests/elementary/generate_tables.cpp).

#include <cstdint>

namespace elementary {

// 1/n!, rounded, n = 0 .. 15: to 64 bits, and to 53 for the terms that need
// no more (a double loads in one step on the x87; the arithmetic stays
// extended).
inline constexpr int kInvFactorialCount = 16;
#if !defined(HOPSCOTCH_SOFT_EXTENDED)
extern const long double kInvFactorial[kInvFactorialCount];
#endif
extern const double kInvFactorialD[kInvFactorialCount];

// Pieces of at most 53 significant bits are stored as double: exact, and
// quicker for the x87 to load than a long double.

struct ExpConstants {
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
struct ExpTableEntry {
    double hi1, hi2, lo;
};

// A value as hi + lo: hi rounded to a double, lo the remainder rounded
// (error below 2^-106 relative), for the double-double first paths.
struct DoubleDoubleEntry {
    double hi, lo;
};

struct TrigConstants {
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
struct TrigTableEntry {
    double sinHi1, sinHi2, sinLo;
    double cosHi1, cosHi2, cosLo;
};

inline constexpr int kTrigTableSize = 203;  // j = 0 .. 202 covers [0, pi/4 + 2^-9]

// Constants of the short paths (the first, leanest evaluation).
struct ShortConstants {
    // ln2/256 = kExp.c1 + ln2Low, ln2Low rounded to 64 bits (|error| below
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
// in the pieces of TrigTableEntry.
struct TrigPieces {
    double hi1, hi2, lo;
};
struct TrigShortEntry {
    TrigPieces sin, cos;
};
inline constexpr int kTrigShortTableSize = 512;
// sin(j pi/1024) and cos(j pi/1024) each as hi + lo: hi rounded to a double,
// lo the remainder rounded (error below 2^-106 relative), for the
// double-double first path: v = {sin hi, sin lo, cos hi, cos lo}, so that
// the path picks either pair by an offset.
struct TrigPairEntry {
    double v[4];
};

#if !defined(HOPSCOTCH_SOFT_EXTENDED)
// The tables with extended values exist in the x87 builds only; a build of
// the software type reads the double tables of the first paths.
extern const ExpConstants kExp;
extern const TrigConstants kTrig;
extern const ShortConstants kShort;
#endif
extern const ExpTableEntry kExpTable[256];
extern const DoubleDoubleEntry kExpPairTable[256];  // 2^(j/256)
extern const TrigTableEntry kTrigTable[kTrigTableSize];
extern const TrigShortEntry kTrigShortTable[kTrigShortTableSize];
extern const TrigPairEntry kTrigPairTable[kTrigShortTableSize];

// Multi-limb constants for the accurate path: word 0 holds the units,
// words 1..9 are 32-bit fraction digits (truncated), most significant first.
extern const uint32_t kLn2Words[10];
extern const uint32_t kPiOver2Words[10];
// 2/pi to 640 bits: sum of kTwoOverPiWords[i] * 2^(-32(i+1)), truncated.
extern const uint32_t kTwoOverPiWords[20];

}  // namespace elementary
