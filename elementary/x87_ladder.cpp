// The x87 ladder: the entry points of exp, sin and cos in the x87 build,
// correctly rounded to nearest (Ziv). elementary.hpp draws the ladder; here
// each entry tries its rungs in that order. Every rung ends in a rounding
// test on the x87 (x87_round.hpp) that returns the result or hands over:
//
//   exp:      ExtExp (inline in elementary.hpp) takes 2^-63 <= |x| < 2^9 as
//             two doubles to ExtExpOfDoubleDouble: first path, path in
//             pairs, accurate path. ExtExpGeneral takes the rest: short path,
//             path in pairs, accurate path, and the special arguments.
//   sin, cos: ExtSinOfDouble and ExtCosOfDouble (the model's sin t and
//             cos t): first path for 2^-32 <= |t| < 2^8, then as for an
//             extended argument after its short path. ExtSin and ExtCos: short
//             path for 2^-32 <= |x| < 2^8, path in pairs up to 2^63, accurate
//             path, and the special arguments.
//
// The short paths are inlined here; the first path's entries (x87_first.cpp),
// the path in pairs (x87_pair_exp.cpp, x87_pair_sincos.cpp) and the accurate
// path (x87_accurate.cpp) are calls.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "elementary/elementary.hpp"
#include "elementary/first_double_double.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_round.hpp"
#include "elementary/x87_short_exp.hpp"
#include "elementary/x87_short_sincos.hpp"
#include "elementary/x87_tables.hpp"
#include "extended/format.hpp"
#include "extended/long_double.hpp"

namespace elementary {
namespace {

// Lowest x of the short path and the path in pairs of exp: there m >= -16381,
// so every result is normal and the final scaling by 2^m exact. Tiny
// arguments need no case of their own: with k = 0 and r = x the result
// rounds to 1.
constexpr long double kFastLow = -11354.0L;

// v * 2^scale for -16381 <= scale <= 16384 and a normal result; exact.
inline long double Scale(long double v, int scale) {
    if (scale >= -1022 && scale <= 1023) return v * PowerOfTwoD(scale);
    // Next to the overflow bound scale can be 16384 (with v < 1), beyond the
    // largest power of two.
    return scale > 16383 ? (v * 2.0L) * Pow2(scale - 1) : v * Pow2(scale);
}

// The path in pairs and then the accurate path, for 2^-32 <= |x| < 2^63.
[[gnu::noinline]] long double AfterShortPath(long double x, bool cosine) {
    const X87Evaluation f = PairSinCos(x, cosine);
    long double rounded;
    if (f.ok && RoundsSurely(f.value, 2.0L * kPairSinCosError, &rounded)) return rounded;
    return extended::FromBits(AccurateSinCos(x, cosine).value);
}

// The same for a double argument: passed on as the double, so that the
// caller keeps its extended copy in a register, with no 10-byte spill.
[[gnu::noinline]] long double AfterShortPathOfDouble(double x, bool cosine) { return AfterShortPath(x, cosine); }

long double SinCos(long double x, bool cosine) {
    const int biased = extended::BitsOf(x).signExponent & extended::kExponentMask;
    if (biased < extended::kBias + 8 && biased >= extended::kBias - 32) {
        const X87Evaluation s = ShortSinCos(x, cosine);
        long double rounded;
        if (s.ok && RoundsSurely(s.value, 2.0L * kShortSinCosError, &rounded)) return rounded;
    } else {
        if (biased == extended::kExponentMask) return x - x;  // inf: invalid, NaN; NaN propagates
        if (biased >= extended::kBias + 63) return 0.0L;  // |x| >= 2^63
        if (biased < extended::kBias - 32) {
            // |x| < 2^-32: sin x = x (x^3/6 is below a quarter ulp), cos x = 1
            // (x^2/2 is below half an ulp of 1 - 2^-64).
            return cosine ? 1.0L : x;
        }
    }
    return AfterShortPath(x, cosine);
}

// sin x or cos x of a double argument. A double needs no 10-byte store and
// load to reach the x87 (a long double argument lies in memory), and its
// range check reads the bits the caller passed in a register; then the
// double-double first path (first_sincos.hpp) with its rounding test, and
// the same hand-over to the path in pairs as SinCos.
[[gnu::always_inline]] inline long double SinCosOfDouble(double x, bool cosine) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // 2^-32 <= |x| < 2^8: the biased double exponent in [1023 - 32, 1023 + 8).
    const uint64_t biased = (bits >> 52) & 0x7ff;
    if (biased - (1023 - 32) < 40) {
        const long double rounded =
            gFirstPathUsesFma ? FirstSinCosRoundedFused(x, cosine) : FirstSinCosRoundedSplit(x, cosine);
        if (!std::isnan(rounded)) return rounded;
        return AfterShortPathOfDouble(x, cosine);
    }
    return SinCos(x, cosine);
}

}  // namespace
}  // namespace elementary

long double ExtExpOfDoubleDouble(double xh, double xl) {
    using namespace elementary;
    long double rounded = gFirstPathUsesFma ? FirstExpRoundedFused(xh, xl) : FirstExpRoundedSplit(xh, xl);
    if (!std::isnan(rounded)) return rounded;
    // x = xh + xl exactly in the extended format.
    const long double x = static_cast<long double>(xh) + xl;
    int scale;
    if (RoundsSurely(PairExp(x, &scale), 2.0L * kPairExpError, &rounded)) return Scale(rounded, scale);
    return extended::FromBits(AccurateExp(x).value);
}

long double ExtExpGeneral(long double x) {
    using namespace elementary;
    // |x| < 2^13 lies inside [-11354, overflow bound]: one comparison with a
    // constant that loads in 4 bytes (the bounds are 10-byte loads); the rest
    // of that range by two more. Quiet comparisons: false for NaN, raising
    // nothing.
    if (std::isless(__builtin_fabsl(x), 0x1p13L) ||
        (std::isgreaterequal(x, kFastLow) && std::islessequal(x, kX87Exp.overflowBound))) {
        int scale;
        long double rounded;
        if (RoundsSurely(ShortExp(x, &scale), 2.0L * kShortExpError, &rounded))
            return scale == 0 ? rounded : Scale(rounded, scale);
        if (RoundsSurely(PairExp(x, &scale), 2.0L * kPairExpError, &rounded)) return Scale(rounded, scale);
        return extended::FromBits(AccurateExp(x).value);
    }
    const extended::Bits b = extended::BitsOf(x);
    if ((b.signExponent & extended::kExponentMask) == extended::kExponentMask) {
        // NaN: propagate (a signaling NaN raises invalid); -inf -> +0; +inf -> +inf.
        if ((b.significand << 1) != 0) return x + x;
        return (b.signExponent & 0x8000) ? 0.0L : x;
    }
    if (x > kX87Exp.overflowBound) {
        const long double huge = 0x1p16383L;
        return huge * huge;  // +inf, raising overflow
    }
    if (x <= kX87Exp.zeroBound) {
        const long double tiny = 0x1p-16382L;
        return tiny * tiny;  // +0, raising underflow and inexact
    }
    return extended::FromBits(AccurateExp(x).value);  // subnormal results
}

long double ExtSin(long double x) { return elementary::SinCos(x, false); }

long double ExtCos(long double x) { return elementary::SinCos(x, true); }

long double ExtSinOfDouble(double x) { return elementary::SinCosOfDouble(x, false); }

long double ExtCosOfDouble(double x) { return elementary::SinCosOfDouble(x, true); }
