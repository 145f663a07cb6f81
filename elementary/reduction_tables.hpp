#pragma once

// The bits of 2/pi with which the 128-bit integer path (int128_sincos.cpp)
// and the accurate path (accurate.cpp) reduce an argument modulo pi/2, for
// every finite extended number (elementary/reduction_tables.cpp, generated
// with MPFR by tests/elementary/generate_integer_tables.cpp).
//
// x = m 2^E (m the 64-bit significand, E <= 16320) times 2/pi modulo 4 needs
// the bits of 2/pi from 2^-(E-1) on: the earlier ones add multiples of 4m.
// How many bits after that the reduction keeps is set by how close an
// extended number comes to a multiple of pi/2. Over every exponent the
// closest is
//
//     x = 0xf28ab66522546ee1 * 2^10531 (about 2^10594.9),
//     |x - k pi/2| = 2^-75.54,
//
// found from the continued fractions of b = 2^E 2/pi modulo 1 for every E:
// |x - k pi/2| = pi/2 |m b - k'|, and over 1 <= m < 2^64 the smallest
// |m b - k'| is at the largest denominator m of a convergent k'/m of b below
// 2^64 (the test ReductionWorstCase.ClosestToMultiplesOfPiOver2 repeats the
// search). So a reduction that has x 2/pi modulo 4 to within 2^-D leaves the
// remainder with at least D - 76 significant bits: the 128-bit path's
// (D = 125) hands the closest cases to the accurate path, whose D is 283.

#include <cstdint>

#include "extended/format.hpp"

namespace elementary {

// The closest case above, and the bound: |x - k pi/2| > 2^-76 for every
// finite extended x and integer k other than 0.
inline constexpr extended::Bits kClosestToMultipleOfPiOver2 = {0xf28ab66522546ee1u, 16383 + 10594};
inline constexpr int kClosestToMultipleOfPiOver2Log2 = -76;

// The fraction bits of 2/pi, 64 to a word, most significant first
// (truncated): enough for the reductions of the largest exponent, bits 1 to
// 16960.
inline constexpr int kTwoOverPiWordCount = 265;
extern const uint64_t kTwoOverPiWords[kTwoOverPiWordCount];

// The 64 bits of 2/pi that end with bit `last` (bit i weighs 2^-i; bits at or
// before the point are 0): floor(2/pi 2^last) modulo 2^64, for last <=
// 64 kTwoOverPiWordCount.
inline uint64_t TwoOverPiBitsEndingAt(int last) {
    if (last <= 0) return 0;
    const int word = (last - 1) >> 6;
    const int shift = 63 - ((last - 1) & 63);  // below bit `last` in its word
    if (shift == 0) return kTwoOverPiWords[word];
    const uint64_t high = word > 0 ? kTwoOverPiWords[word - 1] << (64 - shift) : 0;
    return (kTwoOverPiWords[word] >> shift) | high;
}

}  // namespace elementary
