#pragma once

// Double-double arithmetic for the first path (first.hpp): an unevaluated
// sum hi + lo of two IEEE doubles (SSE2 on x86), with error-free
// transformations. The exact product comes in two variants with the same
// results: one fused multiply-add where the processor has it (the caller is
// compiled for it, see first_fma.hpp), Dekker's product of split halves
// elsewhere. Everything else is plain double arithmetic, so both variants
// give the same bits. The project compiles with -ffp-contract=off: nothing
// fuses unless written as __builtin_fma.

#include <cstdint>
#include <cstring>

namespace elementary {

struct DoubleDouble {
    double hi, lo;
};

// hi + lo = a + b exactly, hi = RN(a + b); needs |a| >= |b| (or a = 0).
[[gnu::always_inline]] inline DoubleDouble FastTwoSumD(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// hi + lo = a + b exactly for any a, b (Knuth).
[[gnu::always_inline]] inline DoubleDouble TwoSumD(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// hi + lo = a * b exactly (no overflow, and the product's error not below
// 2^-1074, which holds for every product of these paths: their operands lie
// between 2^-70 and 2^9 or are 0).
struct FusedProduct {
    [[gnu::always_inline]] static DoubleDouble TwoProd(double a, double b) {
        const double p = a * b;
        return {p, __builtin_fma(a, b, -p)};
    }
    // a - b c where the product b c is exact: one rounding either way.
    [[gnu::always_inline]] static double MulSub(double a, double b, double c) { return __builtin_fma(-b, c, a); }
};

struct SplitProduct {
    // Veltkamp: a = hi + lo with 26 and 27 significant bits (|a| < 2^995).
    [[gnu::always_inline]] static DoubleDouble Split(double a) {
        const double c = 0x1.0000002p+27 * a;  // 2^27 + 1
        const double hi = c - (c - a);
        return {hi, a - hi};
    }
    [[gnu::always_inline]] static DoubleDouble TwoProd(double a, double b) {
        const double p = a * b;
        const DoubleDouble as = Split(a), bs = Split(b);
        return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
    }
    [[gnu::always_inline]] static double MulSub(double a, double b, double c) { return a - b * c; }
};

// 2^e as a double for -1022 <= e <= 1023, negated for sign 1: built from its
// bits (one 8-byte move, exact, raises nothing).
[[gnu::always_inline]] inline double PowerOfTwoD(int e, uint64_t sign = 0) {
    const uint64_t bits = (sign << 63) | (static_cast<uint64_t>(e + 1023) << 52);
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return p;
}

// The integer nearest v (|v| < 2^51) as a double and as an integer: v +
// 1.5 * 2^52 rounds v to an integer (ties to even) whose value sits in the
// low bits of the sum; subtracting the shifter again is exact.
[[gnu::always_inline]] inline double NearestIntegerD(double v, int64_t* n) {
    const double shifted = v + 0x1.8p+52;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    *n = static_cast<int64_t>(bits - 0x4338000000000000ull);
    return shifted - 0x1.8p+52;
}

}  // namespace elementary
