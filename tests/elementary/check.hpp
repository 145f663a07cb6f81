#pragma once

// Comparing our exp, sin and cos with MPFR bit for bit, with the floating-
// point exception flags each call raised.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "elementary/elementary.hpp"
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

// Checks each argument: the result equals MPFR's bit for bit, and an ordinary
// argument raises none of invalid, division by zero, overflow. Reports the
// first mismatches as test failures and counts all of them.
class Checker {
public:
    explicit Checker(Fn fn) : fn_(fn) {}

    void Check(long double x) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double ours = Ours(fn_, x);
        const int flags = std::fetestexcept(kTrappingFlags);
        const long double want = MpfrRounded(fn_, x);
        ++checked_;
        if (!SameBits(ours, want) && ++mismatches_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Hex(x) << ") = " << Hex(ours) << ", MPFR " << Hex(want);
        if (flags != 0 && Ordinary(x) && ++flagged_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Hex(x) << ") raised flags " << flags;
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
