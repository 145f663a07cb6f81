// The software type's ladder: ExtExp, ExtSin, ExtCos, ExtSinOfDouble and
// ExtCosOfDouble where Ext is SoftExtended (elementary.hpp draws the
// ladder). They give the x87 build's results and exceptions bit for bit. An
// exception is raised here, inside the function, as the x87 raises it inside
// its own.
//
// exp below 2^9 and sin and cos of a double go first to the double-double
// first path (first.hpp), rounded on the bits (FirstRoundsToBits,
// soft_round.hpp): in that range they raise nothing but inexact, which is
// not recorded. Where the test cannot decide, and for every other argument,
// the 128-bit integer path takes over (Int128Exp, Int128Sin, Int128Cos:
// int128.hpp), and below it the accurate path. (The first path needs
// GCC's or clang's builtins.)

#include "elementary/elementary.hpp"
#include "elementary/int128.hpp"
#include "extended/format.hpp"
#include "extended/soft_extended_flags.hpp"

#if defined(__GNUC__)
#include <cstdint>
#include <cstring>

#include "elementary/first.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/soft_round.hpp"
#define HOPSCOTCH_SOFT_FIRST_PATHS 1
#endif

namespace {

// Out of line, so that the place of a trap lies in the function that called
// it.
[[gnu::noinline]] void RaiseFrom(unsigned flags) {
    extended::detail::Raise(flags, __builtin_return_address(0));
}

// Inexact, raised by nearly every call, is not recorded: nothing reads it,
// and it would cost a call each time.
inline Ext Finish(const extended::Outcome& r) {
    if ((r.flags & ~static_cast<unsigned>(extended::FlagInexact)) != 0) RaiseFrom(r.flags);
    return Ext::FromBits(r.value);
}

#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
// The first path's result as Ext where its rounding test decides.
inline bool Rounded(const elementary::FirstEvaluation& v, Ext* out) {
    extended::Bits rounded;
    if (!elementary::FirstRoundsToBits(v, &rounded)) return false;
    *out = Ext::FromBits(rounded);
    return true;
}
#endif

}  // namespace

Ext ExtExp(Ext x) {
#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
    // 2^-63 <= |x| < 2^9 with the integer bit set: x = xh + xl, xh the leading
    // 53 bits of the significand and xl the last 11 (each converted exactly).
    const unsigned biased = x.signExponent & extended::kExponentMask;
    if (biased - (extended::kBias - 63u) < 72u && (x.significand >> 63) != 0) {
        const int e = static_cast<int>(biased) - extended::kBias;
        const uint64_t sign = x.signExponent >> 15;
        const double xh = static_cast<double>(static_cast<int64_t>(x.significand >> 11)) * elementary::PowerOfTwoD(e - 52, sign);
        const double xl = static_cast<double>(static_cast<int64_t>(x.significand & 0x7ff)) * elementary::PowerOfTwoD(e - 63, sign);
        Ext r;
        if (Rounded(elementary::gFirstPathUsesFma ? elementary::FirstExpFused(xh, xl) : elementary::FirstExpSplit(xh, xl), &r))
            return r;
    }
#endif
    return Finish(elementary::Int128Exp(BitsOf(x)));
}

Ext ExtSin(Ext x) { return Finish(elementary::Int128Sin(BitsOf(x))); }
Ext ExtCos(Ext x) { return Finish(elementary::Int128Cos(BitsOf(x))); }

#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
namespace {
// sin or cos of a double: the first path for 2^-32 <= |x| < 2^8.
Ext SinCosOfDouble(double x, bool cosine) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ff) - (1023 - 32) < 40) {
        Ext r;
        if (Rounded(elementary::gFirstPathUsesFma ? elementary::FirstSinCosFused(x, cosine)
                                                  : elementary::FirstSinCosSplit(x, cosine),
                    &r))
            return r;
    }
    return cosine ? ExtCos(Ext{x}) : ExtSin(Ext{x});
}
}  // namespace

Ext ExtSinOfDouble(double x) { return SinCosOfDouble(x, false); }
Ext ExtCosOfDouble(double x) { return SinCosOfDouble(x, true); }
#else
Ext ExtSinOfDouble(double x) { return ExtSin(Ext{x}); }
Ext ExtCosOfDouble(double x) { return ExtCos(Ext{x}); }
#endif

// The batches: the scalar entries in turn (no lanes in this build).
void ExtExpEach(const Ext* x, Ext* y, int n) {
    for (int k = 0; k < n; ++k) y[k] = ExtExp(x[k]);
}

void ExtSinOfDoubleEach(const double* t, Ext* y, int n) {
    for (int k = 0; k < n; ++k) y[k] = ExtSinOfDouble(t[k]);
}

void ExtCosOfDoubleEach(const double* t, Ext* y, int n) {
    for (int k = 0; k < n; ++k) y[k] = ExtCosOfDouble(t[k]);
}
