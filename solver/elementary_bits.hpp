#pragma once

// Bit-level access to the x87 extended format: 64-bit significand with an
// explicit integer bit, 15-bit exponent (bias 16383), sign. The first ten
// bytes of a long double hold it on x86-64 and on i686 alike.

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::numeric_limits<long double>::min_exponent == -16381);

namespace elementary {

struct ExtBits {
    uint64_t mantissa;  // explicit integer bit at bit 63
    uint16_t signExp;   // sign at bit 15, biased exponent below
};

inline ExtBits BitsOf(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    ExtBits b;
    std::memcpy(&b.mantissa, bytes, 8);
    std::memcpy(&b.signExp, bytes + 8, 2);
    return b;
}

inline long double FromBits(uint64_t mantissa, uint16_t signExp) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &signExp, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

inline constexpr int kExpBias = 16383;
inline constexpr uint16_t kExpMask = 0x7fff;

// 2^e for -16382 <= e <= 16383, built from its bits (exact, raises nothing).
inline long double Pow2(int e) {
    return FromBits(0x8000000000000000ull, static_cast<uint16_t>(e + kExpBias));
}

// The integer n encoded by s = n + kShifter, read from the bits of s
// (|n| < 2^62); avoids a float-to-integer conversion.
inline constexpr long double kShifter = 0x1.8p+63L;  // 1.5 * 2^63
inline int64_t IntegerOfShifted(long double s) {
    return static_cast<int64_t>(BitsOf(s).mantissa - 0xc000000000000000ull);
}

// n = v rounded to an integer (|v| < 2^50): *nr = n as a long double, from
// v + kShifter - kShifter in the x87 registers; the returned integer from the
// low bits of the double n + 1.5 * 2^52 (exact). Its 8-byte store costs much
// less than a 10-byte one and lies off the path of *nr.
inline constexpr long double kShifterD = 0x1.8p+52L;  // 1.5 * 2^52
inline int64_t IntegerNear(long double v, long double* nr) {
    const long double n = (v + kShifter) - kShifter;
    *nr = n;
    const double s = static_cast<double>(n + kShifterD);
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    return static_cast<int64_t>(bits - 0x4338000000000000ull);
}

}  // namespace elementary
