#pragma once

// The rounding tests of the software type's ladder (elementary.hpp), on the
// format's bits: the first path's (FirstRoundsToBits), the same decision as
// the x87's two additions (x87_round.hpp) made with double and integer
// operations, and the 128-bit integer path's (Int128RoundsToBits). (The
// accurate path rounds its 288-bit value itself, RoundFixed in accurate.cpp.)

#include <cstdint>
#include <cstring>

#include "elementary/first.hpp"
#include "elementary/first_double_double.hpp"
#include "elementary/soft_int128.hpp"
#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace elementary {

// For an evaluation with a normal hi, |hi| >= 2^-960, and |lo| + e <= 2^-28
// |hi|: with the ends hi + up and hi + down, up = RN(lo + e), down = RN(lo -
// e), true if both round to the same extended number; then *rounded is it. False for a NaN hi, and where an end may leave
// hi's binade (there the extended grid changes).
//
// In hi's binade [2^E, 2^(E+1)) the extended numbers are the multiples of
// u = 2^(E-63); |hi| = M u with the integer M in [2^63, 2^64) (the 53 bits
// of hi, then 11 zeros), and an end |hi| + v (v = +-up or +-down, by hi's
// sign) is (M + v/u) u. v/u is exact (a power of two times a double) and
// below 2^37; n = v/u rounded to the nearest integer, ties to even, gives the
// end's rounding (M + n) u, ties to even too, as M is even. Where both ends
// give the same n and 2^63 < M + n < 2^64, both ends lie in the binade (M +
// v/u >= M + n - 1/2 > 2^63 and M + v/u <= M + n + 1/2 < 2^64), so (M + n) u
// is the rounding of both.
[[gnu::always_inline]] inline bool FirstRoundsToBits(const FirstEvaluation& v, extended::Bits* rounded) {
    if (v.hi != v.hi) return false;
    uint64_t hiBits;
    std::memcpy(&hiBits, &v.hi, sizeof hiBits);
    const uint64_t sign = hiBits >> 63;
    const int biased = static_cast<int>((hiBits >> 52) & 0x7ff);
    const uint64_t m = ((hiBits & 0x000fffffffffffffu) | 0x0010000000000000u) << 11;
    // 1/u = 2^(1086 - biased), with the sign of hi folded in.
    const double scale = PowerOfTwoD(1086 - biased, sign);
    int64_t nUp, nDown;
    NearestIntegerD((v.lo + v.e) * scale, &nUp);
    NearestIntegerD((v.lo - v.e) * scale, &nDown);
    if (nUp != nDown) return false;
    const uint64_t r = m + static_cast<uint64_t>(nUp);
    // A carry out of 2^64 wraps r below 2^63; a borrow below 2^63 too.
    if (r <= 0x8000000000000000u) return false;
    *rounded = {r, static_cast<uint16_t>((sign << 15) | static_cast<uint64_t>(biased - 1023 + extended::kBias))};
    return true;
}

// The 128-bit path's rounding test: the extended number nearest to every
// real number within `error` of a.value, if there is one such number (the
// interval holds no midpoint between two extended numbers). Then *rounded is
// it (with the sign, as a normal number) and the result is true. False where
// the interval contains a midpoint or value has fewer than 66 significant
// bits.
inline bool Int128RoundsToBits(const Int128Evaluation& a, extended::Bits* rounded) {
    if (extended::IsZero(a.value)) return false;
    const int top = extended::TopBit(a.value);
    if (top < 65) return false;
    const int shift = top - 63;  // 2 .. 64 bits below the significand
    const uint64_t rem = shift == 64 ? a.value.lo : a.value.lo & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (a.error >= half / 2) return false;
    const uint64_t distance = rem >= half ? rem - half : half - rem;
    if (distance <= a.error) return false;
    uint64_t significand = extended::ShiftRight(a.value, static_cast<unsigned>(shift)).lo;
    int exponent = top - a.scale;  // of the leading bit
    if (rem > half && ++significand == 0) {
        significand = extended::kIntegerBit;
        ++exponent;
    }
    *rounded = {significand, static_cast<uint16_t>((exponent + extended::kBias) | (a.negative ? 0x8000 : 0))};
    return true;
}

}  // namespace elementary
