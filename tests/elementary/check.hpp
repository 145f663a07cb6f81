#pragma once

// Comparing our exp, sin and cos with MPFR bit for bit, with the floating-
// point exception flags each call raised: the build's entries and, on the
// same argument, the 128-bit integer path below them (the rung the software
// type's build takes below its first path) with its flags.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "elementary/elementary.hpp"
#include "elementary/int128.hpp"
#include "extended/long_double.hpp"
#include "tests/elementary/mpfr_oracle.hpp"

namespace elementary_test {

inline std::string Hex(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%La", v);
    return buf;
}

inline const char* Name(Fn fn) { return fn == Fn::Exp ? "exp" : fn == Fn::Sin ? "sin" : "cos"; }

// Same value, sign of zero included (the 80 significant bits).
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

inline long double Ours(Fn fn, long double x) {
    switch (fn) {
        case Fn::Exp: return ExtExp(x);
        case Fn::Sin: return ExtSin(x);
        default: return ExtCos(x);
    }
}

inline constexpr int kTrappingFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline extended::Outcome OursOnTheBits(Fn fn, long double x) {
    const extended::Bits b = extended::BitsOf(x);
    switch (fn) {
        case Fn::Exp: return elementary::Int128Exp(b);
        case Fn::Sin: return elementary::Int128Sin(b);
        default: return elementary::Int128Cos(b);
    }
}

// Checks each argument: the entry's result and the 128-bit path's equal
// MPFR's bit for bit, and for an ordinary argument neither raises invalid,
// division by zero or overflow. Reports the first mismatches as test failures
// and counts all of them.
class Checker {
public:
    explicit Checker(Fn fn) : fn_(fn) {}

    void Check(long double x) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double ours = Ours(fn_, x);
        const int flags = std::fetestexcept(kTrappingFlags);
        const extended::Outcome rung = OursOnTheBits(fn_, x);
        const long double want = MpfrRounded(fn_, x);
        const long double rungValue = extended::FromBits(rung.value);
        ++checked_;
        if ((!SameBits(ours, want) || !SameBits(rungValue, want)) && ++mismatches_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Hex(x) << ") = " << Hex(ours) << ", 128-bit path "
                          << Hex(rungValue) << ", MPFR " << Hex(want);
        const bool rungFlagged = (rung.flags & (extended::FlagInvalid | extended::FlagDivideByZero |
                                                extended::FlagOverflow)) != 0;
        if ((flags != 0 || rungFlagged) && Ordinary(x) && ++flagged_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Hex(x) << ") raised flags " << flags << " / " << rung.flags;
    }

    long checked() const { return checked_; }
    long mismatches() const { return mismatches_; }
    long flagged() const { return flagged_; }

private:
    // Finite, and for exp not above the overflow threshold.
    bool Ordinary(long double x) const {
        const extended::Bits b = extended::BitsOf(x);
        if ((b.signExponent & extended::kExponentMask) == extended::kExponentMask) return false;
        return fn_ != Fn::Exp || x <= 0x1.62e42fefa39ef356p+13L;
    }

    Fn fn_;
    long checked_ = 0;
    long mismatches_ = 0;
    long flagged_ = 0;
};

// A random extended number 2^e * m, m uniform in [1, 2), e uniform in
// [minExp, maxExp] (normal numbers: -16382 <= minExp <= maxExp <= 16383),
// sign random.
inline long double RandomByExponent(std::mt19937_64& rng, int minExp, int maxExp) {
    const uint64_t mantissa = rng() | (uint64_t{1} << 63);
    const int e = minExp + static_cast<int>(rng() % static_cast<uint64_t>(maxExp - minExp + 1));
    const uint16_t sign = (rng() & 1) ? 0x8000 : 0;
    return extended::FromBits({mantissa, static_cast<uint16_t>(sign | (e + extended::kBias))});
}

// A random subnormal, sign random.
inline long double RandomSubnormal(std::mt19937_64& rng) {
    const uint64_t mantissa = (rng() >> (1 + rng() % 63)) | 1;
    return extended::FromBits({mantissa, static_cast<uint16_t>((rng() & 1) ? 0x8000 : 0)});
}

// Uniform in [lo, hi] (random bits, then scaled: every extended number in
// range can come out, roughly uniformly).
inline long double RandomIn(std::mt19937_64& rng, long double lo, long double hi) {
    const long double u = static_cast<long double>(rng()) * 0x1p-64L;
    return lo + (hi - lo) * u;
}

inline long double NextUp(long double x) { return std::nextafterl(x, HUGE_VALL); }
inline long double NextDown(long double x) { return std::nextafterl(x, -HUGE_VALL); }

}  // namespace elementary_test
