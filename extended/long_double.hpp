#pragma once

// The format's bits (format.hpp) of a long double, where long double is the
// x87 extended format (x86 with GCC or clang): the first ten bytes of a long
// double hold them on x86-64 and on i686 alike. Only the x87 builds (and
// their tests) include this header.

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "extended/format.hpp"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::numeric_limits<long double>::min_exponent == -16381);

namespace extended {

inline Bits BitsOf(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    Bits b;
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.signExponent, bytes + 8, 2);
    return b;
}

inline long double FromBits(Bits b) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &b.significand, 8);
    std::memcpy(bytes + 8, &b.signExponent, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

}  // namespace extended
