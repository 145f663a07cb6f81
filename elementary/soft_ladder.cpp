// ExtExp, ExtSin and ExtCos for the software extended type: the integer
// evaluations of soft_exp.cpp and soft_trig.cpp, which give the x87
// functions' results and exceptions bit for bit. An exception they report is
// raised here, inside the function, as the x87 raises it inside its own.
//
// exp below 2^9 and sin and cos of a double go first to the double-double
// first paths (elementary_first.hpp), rounded on the bits
// (elementary_first_bits.hpp): in that range they raise nothing but inexact,
// which is not recorded. Where the test cannot decide, the integer
// evaluations take over. (The first paths need GCC's or clang's builtins.)

#include "elementary/elementary.hpp"
#include "elementary/soft_int128.hpp"
#include "extended/soft_extended_flags.hpp"

#if defined(__GNUC__)
#include <cstdint>
#include <cstring>

#include "elementary/first_fma.hpp"
#include "elementary/first.hpp"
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
inline Ext Finish(const softelem::Result& r) {
    if ((r.flags & ~static_cast<unsigned>(softelem::FlagInexact)) != 0) RaiseFrom(r.flags);
    return Ext::FromBits(r.value.significand, r.value.signExponent);
}

#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
// The first path's result as Ext where its rounding test decides.
inline bool Rounded(const elementary::FirstEvaluation& v, Ext* out) {
    uint64_t significand;
    uint16_t signExponent;
    if (!elementary::FirstRoundsToBits(v, &significand, &signExponent)) return false;
    *out = Ext::FromBits(significand, signExponent);
    return true;
}
#endif

}  // namespace

Ext ExtExp(Ext x) {
#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
    // 2^-63 <= |x| < 2^9 with the integer bit set: x = xh + xl, xh the leading
    // 53 bits of the significand and xl the last 11 (each converted exactly).
    const unsigned biased = x.signExponent & 0x7fffu;
    if (biased - (16383u - 63u) < 72u && (x.significand >> 63) != 0) {
        const int e = static_cast<int>(biased) - 16383;
        const uint64_t sign = x.signExponent >> 15;
        const double xh = static_cast<double>(static_cast<int64_t>(x.significand >> 11)) * elementary::PowerOfTwoD(e - 52, sign);
        const double xl = static_cast<double>(static_cast<int64_t>(x.significand & 0x7ff)) * elementary::PowerOfTwoD(e - 63, sign);
        Ext r;
        if (Rounded(elementary::gFirstPathUsesFma ? elementary::ExpFirstFused(xh, xl) : elementary::ExpFirstSplit(xh, xl), &r))
            return r;
    }
#endif
    return Finish(softelem::SoftExp(BitsOf(x)));
}

Ext ExtSin(Ext x) { return Finish(softelem::SoftSin(BitsOf(x))); }
Ext ExtCos(Ext x) { return Finish(softelem::SoftCos(BitsOf(x))); }

#if defined(HOPSCOTCH_SOFT_FIRST_PATHS)
namespace {
// sin or cos of a double: the first path for 2^-32 <= |x| < 2^8.
Ext SinCosOfDouble(double x, bool cosine) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ff) - (1023 - 32) < 40) {
        Ext r;
        if (Rounded(elementary::gFirstPathUsesFma ? elementary::SinCosFirstFused(x, cosine)
                                                  : elementary::SinCosFirstSplit(x, cosine),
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
