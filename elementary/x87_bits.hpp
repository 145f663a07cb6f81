#pragma once

// Integers and powers of two from the bits of long doubles (the x87 extended
// format, extended/long_double.hpp), for the x87 ladder's paths: no
// conversion between the x87 and the integer registers, no 10-byte store
// where an 8-byte one does.

#include <cstdint>
#include <cstring>

#include "extended/format.hpp"
#include "extended/long_double.hpp"

namespace elementary {

// 2^e for -16382 <= e <= 16383, built from its bits (exact, raises nothing).
inline long double Pow2(int e) {
    return extended::FromBits({0x8000000000000000ull, static_cast<uint16_t>(e + extended::kBias)});
}

// The integer n encoded by s = n + kShifter, read from the bits of s
// (|n| < 2^62); avoids a float-to-integer conversion.
inline constexpr long double kShifter = 0x1.8p+63L;  // 1.5 * 2^63
inline int64_t IntegerOfShifted(long double s) {
    return static_cast<int64_t>(extended::BitsOf(s).significand - 0xc000000000000000ull);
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
