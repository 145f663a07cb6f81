#pragma once

// The first path's rounding test in the software type's build
// (FirstRoundsToBits), on the format's bits: the same decision as the x87's
// two additions (x87_round.hpp) made with double and integer operations.

#include <cstdint>
#include <cstring>

#include "elementary/first.hpp"
#include "elementary/first_double_double.hpp"
#include "extended/format.hpp"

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

}  // namespace elementary
