#pragma once

// Arithmetic in pairs of extended numbers, the x87 ladder's: an unevaluated
// sum hi + lo of two long doubles, the arithmetic of the path in pairs and
// the form of every x87 path's result. Every operation is a basic IEEE
// operation on long double, so the results are the same wherever the x87
// runs with a 64-bit significand and round to nearest. The error-free
// transformations below are exact (barring overflow).

namespace elementary {

struct Pair {
    long double hi, lo;
};

// hi + lo = a + b exactly, hi = RN(a + b); needs exponent(a) >= exponent(b)
// (true if |a| >= |b|).
inline Pair FastTwoSum(long double a, long double b) {
    const long double s = a + b;
    return {s, b - (s - a)};
}

// hi + lo = a + b exactly, hi = RN(a + b), for any a, b (Knuth).
inline Pair TwoSum(long double a, long double b) {
    const long double s = a + b;
    const long double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp split: hi + lo = a exactly, hi has at most 64 - s significant bits
// and lo at most s bits, where factor = 2^s + 1.
inline constexpr long double kSplit32 = 0x1.00000001p+32L;  // 2^32 + 1
inline constexpr long double kSplit48 = 0x1.000000000001p+48L;  // 2^48 + 1
inline Pair Split(long double a, long double factor) {
    const long double c = factor * a;
    const long double hi = c - (c - a);
    return {hi, a - hi};
}

// hi + lo = a * b exactly (Dekker), where a = a1 + a2 is already split into
// pieces of at most 32 bits each.
inline Pair TwoProdSplit(long double a, long double a1, long double a2, long double b) {
    const Pair bs = Split(b, kSplit32);
    const long double p = a * b;
    const long double e = (((a1 * bs.hi - p) + a1 * bs.lo) + a2 * bs.hi) + a2 * bs.lo;
    return {p, e};
}

}  // namespace elementary
