// The x87 build's entry points of exp, sin and cos, correctly rounded to
// nearest (Ziv). elementary.hpp draws the ladder; here each entry tries its
// rungs in that order:
//
//   exp:      ExtExp (inline in elementary.hpp) takes 2^-63 <= |x| < 2^9 as
//             two doubles to ExtExpOfDoubleDouble: first path, with the x87's
//             rounding test (x87_round.hpp), then the 128-bit integer path.
//             ExtExpGeneral takes the rest: the special arguments here, then
//             the 128-bit integer path.
//   sin, cos: ExtSinOfDouble and ExtCosOfDouble (the model's sin t and
//             cos t): first path for 2^-32 <= |t| < 2^8, then the 128-bit
//             integer path. ExtSin and ExtCos: the special arguments here, then
//             the 128-bit integer path.
//
// The 128-bit integer path (int128.hpp) and the accurate path below it work
// on the format's bits and are the software type's build's too. The special
// arguments are decided here with x87 operations, so that the x87 raises the
// invalid and overflow exceptions itself.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "elementary/elementary.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first_lanes.hpp"
#include "elementary/int128.hpp"
#include "elementary/int128_tables.hpp"
#include "elementary/x87_first.hpp"
#include "elementary/x87_round.hpp"
#include "extended/format.hpp"
#include "extended/long_double.hpp"

namespace elementary {
namespace {

// The 128-bit integer path and, below it, the accurate path, for finite x
// with 2^-32 <= |x| and the integer bit set.
[[gnu::noinline]] long double BelowFirstSinCos(long double x, bool cosine) {
    return extended::FromBits(Int128SinCosRounded(extended::BitsOf(x), cosine));
}

// The same for a double argument: passed on as the double, so that the
// caller keeps its copy in a register, with no 10-byte spill.
[[gnu::noinline]] long double BelowFirstSinCosOfDouble(double x, bool cosine) { return BelowFirstSinCos(x, cosine); }

long double SinCos(long double x, bool cosine) {
    const extended::Bits b = extended::BitsOf(x);
    const unsigned biased = b.signExponent & extended::kExponentMask;
    // 2^-32 <= |x|, finite, the integer bit set: everything the x87 accepts
    // as an operand beyond the tiny arguments.
    if (biased - (extended::kBias - 32u) < extended::kExponentMask - (extended::kBias - 32u) &&
        (b.significand >> 63) != 0) [[likely]]
        return BelowFirstSinCos(x, cosine);
    // Infinities, NaNs and the encodings the x87 rejects: invalid and the
    // default NaN, or the NaN propagated (x - x on the x87 does each).
    if (biased == extended::kExponentMask || (biased != 0 && (b.significand >> 63) == 0)) return x - x;
    // |x| < 2^-32: sin x = x (x^3/6 is below a quarter ulp), cos x = 1 (x^2/2
    // is below half an ulp of 1 - 2^-64).
    return cosine ? 1.0L : x;
}

// A double argument outside the first path's range, out of line: inlined,
// SinCos would make the first path's result spill in 10 bytes.
[[gnu::noinline]] long double SinCosOfDoubleElsewhere(double x, bool cosine) { return SinCos(x, cosine); }

// sin x or cos x of a double argument. A double needs no 10-byte store and
// load to reach the x87 (a long double argument lies in memory), and its
// range check reads the bits the caller passed in a register; then the
// double-double first path (first_sincos.hpp) with its rounding test, and
// the hand-over to the 128-bit integer path.
[[gnu::always_inline]] inline long double SinCosOfDouble(double x, bool cosine) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // 2^-32 <= |x| < 2^8: the biased double exponent in [1023 - 32, 1023 + 8).
    const uint64_t biased = (bits >> 52) & 0x7ff;
    if (biased - (1023 - 32) < 40) {
        const long double rounded =
            gFirstPathUsesFma ? FirstSinCosRoundedFused(x, cosine) : FirstSinCosRoundedSplit(x, cosine);
        if (!std::isnan(rounded)) return rounded;
        return BelowFirstSinCosOfDouble(x, cosine);
    }
    return SinCosOfDoubleElsewhere(x, cosine);
}

// exp of a finite x with an ordinary result (not +inf, not +0), on the
// 128-bit integer path; its flags are those of a rounded result, which the
// x87 build does not record.
[[gnu::noinline]] long double BelowFirstExp(long double x) {
    return extended::FromBits(Int128Exp(extended::BitsOf(x)).value);
}

}  // namespace
}  // namespace elementary

long double ExtExpOfDoubleDouble(double xh, double xl) {
    using namespace elementary;
    const long double rounded = gFirstPathUsesFma ? FirstExpRoundedFused(xh, xl) : FirstExpRoundedSplit(xh, xl);
    if (!std::isnan(rounded)) return rounded;
    // x = xh + xl exactly in the extended format.
    return BelowFirstExp(static_cast<long double>(xh) + xl);
}

long double ExtExpGeneral(long double x) {
    using namespace elementary;
    const long double overflowBound = extended::FromBits(kInt128ExpTables.overflowBound);
    const long double zeroBound = extended::FromBits(kInt128ExpTables.zeroBound);
    // Quiet comparisons: false for NaN, raising nothing.
    if (std::isless(x, overflowBound) && std::isgreater(x, zeroBound)) {
        // |x| < 2^-65: exp(x) lies within 2^-65 + 2^-130 of 1, inside the
        // rounding interval of 1; 1 + x rounds to 1 and raises inexact as the
        // x87 does (nothing for +-0).
        if (std::isless(__builtin_fabsl(x), 0x1p-65L)) return 1.0L + x;
        return BelowFirstExp(x);
    }
    if (x == overflowBound) return BelowFirstExp(x);
    const extended::Bits b = extended::BitsOf(x);
    if ((b.signExponent & extended::kExponentMask) == extended::kExponentMask) {
        // NaN: propagate (a signaling NaN raises invalid); -inf -> +0; +inf -> +inf.
        if ((b.significand << 1) != 0) return x + x;
        return (b.signExponent & 0x8000) ? 0.0L : x;
    }
    if (x > overflowBound) {
        const long double huge = 0x1p16383L;
        return huge * huge;  // +inf, raising overflow
    }
    const long double tiny = 0x1p-16382L;
    return tiny * tiny;  // x <= zeroBound: +0, raising underflow and inexact
}

long double ExtSin(long double x) { return elementary::SinCos(x, false); }

long double ExtCos(long double x) { return elementary::SinCos(x, true); }

long double ExtSinOfDouble(double x) { return elementary::SinCosOfDouble(x, false); }

long double ExtCosOfDouble(double x) { return elementary::SinCosOfDouble(x, true); }

// exp of n arguments: the first path of up to 16 at once in lanes
// (first_lanes.hpp), each lane's result through the x87's rounding test as
// in ExtExpOfDoubleDouble; a lane the test fails, and every argument outside
// the path's range, takes the scalar ladder (ExtExp), so every result and
// exception is the scalar entry's. The arguments of a group are read before
// any of its results is written: y may be x.
void ExtExpEach(const long double* x, long double* y, int n) {
    using namespace elementary;
    constexpr int Group = 16;  // a multiple of every lane width
    const ExpLanes lanes = gFirstPathUsesFma ? gExpLanes : ExpLanes::Sse2Split;
    alignas(64) double xh[Group], xl[Group];
    FirstEvaluation v[Group];
    long double arg[Group];
    bool inRange[Group];
    for (int first = 0; first < n; first += Group) {
        const int m = n - first < Group ? n - first : Group;
        for (int l = 0; l < m; ++l) {
            arg[l] = x[first + l];
            // ExtExp's range check and conversions (elementary.hpp).
            const long double ax = __builtin_fabsl(arg[l]);
            inRange[l] = std::isless(ax, 0x1p9L) && std::isgreaterequal(ax, 0x1p-63L);
            if (inRange[l]) {
                xh[l] = static_cast<double>(arg[l]);
                xl[l] = static_cast<double>(arg[l] - xh[l]);
            } else {
                xh[l] = 1.0;  // a harmless stand-in: the lane's result is not used
                xl[l] = 0.0;
            }
        }
        for (int l = m; l < Group; ++l) {
            xh[l] = 1.0;
            xl[l] = 0.0;
        }
        // Only the lanes that hold arguments (rounded up to a multiple of 8).
        FirstExpInLanes(lanes, xh, xl, v, (m + 7) & ~7);
        for (int l = 0; l < m; ++l) {
            long double rounded;
            y[first + l] = inRange[l] && FirstRoundsSurely(v[l], &rounded) ? rounded : ExtExp(arg[l]);
        }
    }
}

namespace elementary {
namespace {

// sin or cos of n doubles as ExtExpEach takes exp: the first path in lanes
// for the arguments in its range (SinCosOfDouble's check), the x87's
// rounding test per lane, the scalar entry for the rest.
void SinCosOfDoubleEach(const double* t, long double* y, int n, bool cosine) {
    constexpr int Group = 16;
    const ExpLanes lanes = gFirstPathUsesFma ? gExpLanes : ExpLanes::Sse2Split;
    alignas(64) double x[Group];
    FirstEvaluation v[Group];
    bool inRange[Group];
    for (int first = 0; first < n; first += Group) {
        const int m = n - first < Group ? n - first : Group;
        for (int l = 0; l < m; ++l) {
            const double a = t[first + l];
            uint64_t bits;
            std::memcpy(&bits, &a, sizeof bits);
            inRange[l] = ((bits >> 52) & 0x7ff) - (1023 - 32) < 40;
            x[l] = inRange[l] ? a : 1.0;  // a harmless stand-in: the lane's result is not used
        }
        for (int l = m; l < Group; ++l) x[l] = 1.0;
        FirstSinCosInLanes(lanes, x, cosine, v, (m + 7) & ~7);
        for (int l = 0; l < m; ++l) {
            long double rounded;
            y[first + l] = inRange[l] && FirstRoundsSurely(v[l], &rounded) ? rounded : SinCosOfDouble(t[first + l], cosine);
        }
    }
}

}  // namespace
}  // namespace elementary

void ExtSinOfDoubleEach(const double* t, long double* y, int n) { elementary::SinCosOfDoubleEach(t, y, n, false); }

void ExtCosOfDoubleEach(const double* t, long double* y, int n) { elementary::SinCosOfDoubleEach(t, y, n, true); }
