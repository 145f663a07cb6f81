#pragma once

// The x87 short path of exp, the x87 ladder's first rung where the first path
// does not apply (elementary.hpp): a short evaluation mostly in plain
// extended arithmetic, inlined into the ladder (x87_ladder.cpp), whose
// rounding test (RoundsSurely, error bound kShortExpError) decides all but
// about one call in 2^6; those go on to the path in pairs (x87_pair_exp.cpp).
//
// x = (256 m + j) ln2/256 + r, |r| < 2^-9.5 (ln2/512 and the rounding of k),
// and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from a table of three
// pieces (kX87ExpTable, shared with the path in pairs).

#include <cstdint>

#include "elementary/first_double_double.hpp"
#include "elementary/first_tables.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_pair.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {

// T exp(r) = hi + lo, T = 2^(j/256), with relative error below 2^-71.4; the
// result is (hi + lo) * 2^scale. hi = th (below), lo (|lo| < 2^-8.3 |hi|) is
// not normalized: the rounding test adds the two. The bound is loose enough
// that a few roundings of plain extended arithmetic do the whole evaluation;
// about one call in 2^6 leaves the rounding test undecided and goes on to
// PairExp. Where |m| <= 1022 the factor 2^m is applied to T's pieces here
// (exactly: all values stay normal and finite) and scale is 0.
[[gnu::always_inline]] inline Pair ShortExp(long double x, int* scale) {
    // k = nearest integer to RN(x C), C = 256/ln2 rounded to 53 bits, |k| <
    // 2^23; x C errs below 2^-52.9 |x 256/ln2| < 2^-31 (|x| < 2^13.5), so
    // r = x - k ln2/256, |r| < 2^-9.5.
    long double kr;
    const int64_t k = IntegerNear(x * kShort.invLn2Over256, &kr);
    // t = x - k c1 is exact (Sterbenz: for k != 0 the two lie within a
    // factor 2, since c1 falls short of ln2/256 by far more than 2^-52.9).
    // k c2 (c2 = ln2LowHi, the 53 leading bits of ln2Low: an 8-byte load;
    // |k c2| < 2^-25.9) errs below 2^-90; c1 + c2 falls short of ln2/256 by
    // below 2^-110 + 2^-114, so by below 2^-86.9 after the factor k; and r =
    // RN(t - k c2) (|r| < 2^-9.5) errs below 2^-74: so r errs below 2^-73.9.
    const long double r = (x - kr * kX87Exp.c1) - kr * kShort.ln2LowHi;

    // exp(r) - 1 = w = r + q, q = r^2/2 + ... + r^6/6! (below 2^-20),
    // evaluated by Estrin's scheme: roundings below 2^-82, coefficients from
    // 1/3! on rounded to 53 bits (below 2^-85), truncation below 2^-78.
    // w (below 2^-9.4) is rounded once more: below 2^-74.
    const long double z = r * r;
    const double* g = kInvFactorialD;
    const long double q = z * (0.5L + r * g[3]) + (z * z) * ((g[4] + r * g[5]) + z * g[6]);
    const long double w = r + q;

    // T exp(r) = th + (tl + th w), th = hi1 + hi2 exact (T rounded to 64
    // bits), tl = lo. th w (below 2^-8.4) and its sum with tl are each
    // rounded with error below 2^-73. Relative
    // to the result (>= 0.99 th, th >= 1): below 2^-73.9 + 2^-74 + 2 * 2^-73
    // + 2^-77 < 2^-71.4; kShortExpError = 2^-71.
    const X87ExpEntry& e = kX87ExpTable[k & 255];
    const int m = static_cast<int>(k >> 8);
    long double p = 1.0L;
    *scale = m;
    if (m >= -1022 && m <= 1023) {
        p = PowerOfTwoD(m);
        *scale = 0;
    }
    const long double th = (static_cast<long double>(e.hi1) + e.hi2) * p;
    return {th, e.lo * p + th * w};
}

}  // namespace elementary
