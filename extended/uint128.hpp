#pragma once

// The program's one unsigned 128-bit integer, as two 64-bit words: for
// SoftExtended the full product of two 64-bit significands, sums with a
// carry, shifts with a sticky bit, the leading zero count and the division of
// a 128-bit number by a 64-bit one; for the 128-bit integer path of exp, sin
// and cos the truncated products of fixed-point numbers. The compiler's
// unsigned __int128 where it has one, the MSVC intrinsics on x64, otherwise
// 64-bit words (namespace portable, which the tests hold to the native
// operations); every function is constexpr and gives the same bits either
// way.

#include <bit>
#include <cstdint>
#include <type_traits>

#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
#include <intrin.h>
#endif

namespace extended {

#if defined(__SIZEOF_INT128__)
#define EXTENDED_HAVE_INT128 1
__extension__ using Native128 = unsigned __int128;
#endif

struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

constexpr bool IsZero(U128 x) { return (x.hi | x.lo) == 0; }

// The operations in 64-bit words only, for compilers without a 128-bit
// integer (and for testing against the native ones).
namespace portable {

constexpr U128 Add(U128 a, U128 b, std::uint64_t carryIn) {
    const std::uint64_t t = a.lo + carryIn;
    const std::uint64_t lo = t + b.lo;
    return {a.hi + b.hi + (t < carryIn ? 1u : 0u) + (lo < t ? 1u : 0u), lo};
}

constexpr U128 Sub(U128 a, U128 b) { return {a.hi - b.hi - static_cast<std::uint64_t>(a.lo < b.lo), a.lo - b.lo}; }

constexpr U128 ShiftRight(U128 x, unsigned d) {
    if (d == 0) return x;
    if (d < 64) return {x.hi >> d, (x.lo >> d) | (x.hi << (64 - d))};
    return {0, x.hi >> (d - 64)};
}

constexpr U128 ShiftLeft(U128 x, unsigned s) {
    if (s == 0) return x;
    if (s < 64) return {(x.hi << s) | (x.lo >> (64 - s)), x.lo << s};
    return {x.lo << (s - 64), 0};
}

constexpr U128 Mul64(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
}

}  // namespace portable

#if defined(EXTENDED_HAVE_INT128)
constexpr Native128 ToNative(U128 x) { return (static_cast<Native128>(x.hi) << 64) | x.lo; }
constexpr U128 FromNative(Native128 v) { return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}; }
#endif

// a + b + carryIn (0 or 1), modulo 2^128. Through the compiler's 128-bit
// type: add/adc without branches (written with comparisons, carries may
// become data-dependent branches).
constexpr U128 Add(U128 a, U128 b, std::uint64_t carryIn = 0) {
#if defined(EXTENDED_HAVE_INT128)
    return FromNative(ToNative(a) + ToNative(b) + carryIn);
#else
    return portable::Add(a, b, carryIn);
#endif
}

// a - b modulo 2^128.
constexpr U128 Sub(U128 a, U128 b) {
#if defined(EXTENDED_HAVE_INT128)
    return FromNative(ToNative(a) - ToNative(b));
#else
    return portable::Sub(a, b);
#endif
}

constexpr U128 Negate(U128 a) { return Sub(U128{0, 0}, a); }

// -a modulo 2^128 where mask is all ones, a where it is 0; no branch.
constexpr U128 NegateIf(U128 a, std::uint64_t mask) { return Sub(U128{a.hi ^ mask, a.lo ^ mask}, U128{mask, mask}); }

constexpr bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

// x >> d and x << d for 0 <= d <= 127, in 64-bit words with every compiler:
// a constant d folds to the same instructions as the compiler's 128-bit
// shift, and a varying d takes a branch that predicts well, where the 128-bit
// shift costs a double-word shift and two conditional moves (the 128-bit
// path of sin and cos runs measurably faster so).
constexpr U128 ShiftRight(U128 x, unsigned d) { return portable::ShiftRight(x, d); }

constexpr U128 ShiftLeft(U128 x, unsigned d) { return portable::ShiftLeft(x, d); }

// x >> d for 0 <= d <= 127, with every bit shifted out ORed into bit 0 (a
// sticky bit: the result rounds like the exact quotient x / 2^d as long as
// rounding happens at least two bits above bit 0).
constexpr U128 ShiftRightJam(U128 x, unsigned d) {
    U128 r = ShiftRight(x, d);
    const U128 back = ShiftLeft(r, d);
    r.lo |= ((back.hi ^ x.hi) | (back.lo ^ x.lo)) != 0 ? 1u : 0u;
    return r;
}

// Leading zeros of a nonzero x.
constexpr unsigned LeadingZeros(U128 x) {
    return x.hi != 0 ? static_cast<unsigned>(std::countl_zero(x.hi))
                     : 64u + static_cast<unsigned>(std::countl_zero(x.lo));
}

// Index of the highest set bit (v != 0).
constexpr int TopBit64(std::uint64_t v) { return 63 - std::countl_zero(v); }

constexpr int TopBit(U128 a) { return a.hi != 0 ? 64 + TopBit64(a.hi) : TopBit64(a.lo); }

// The full product a * b.
constexpr U128 Mul64(std::uint64_t a, std::uint64_t b) {
#if defined(EXTENDED_HAVE_INT128)
    return FromNative(static_cast<Native128>(a) * b);
#else
#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
    if (!std::is_constant_evaluated()) {
        std::uint64_t hi;
        const std::uint64_t lo = _umul128(a, b, &hi);
        return {hi, lo};
    }
#endif
    return portable::Mul64(a, b);
#endif
}

// floor(a * b / 2^64) for 64-bit a, b.
constexpr std::uint64_t MulHi64(std::uint64_t a, std::uint64_t b) { return Mul64(a, b).hi; }

// floor(a * b / 2^64) for 128-bit a and 64-bit b; the product's top must fit
// in 128 bits. Exact.
constexpr U128 MulHi128x64(U128 a, std::uint64_t b) {
    const U128 h = Mul64(a.hi, b);
    const U128 l = Mul64(a.lo, b);
    return Add(h, U128{0, l.hi});
}

// floor(a * b / 2^128) for 128-bit a and b. Exact.
constexpr U128 MulHi128(U128 a, U128 b) {
#if defined(EXTENDED_HAVE_INT128)
    const Native128 hl = ToNative(Mul64(a.hi, b.lo));
    const Native128 lh = ToNative(Mul64(a.lo, b.hi));
    const Native128 mid = static_cast<std::uint64_t>(hl) + static_cast<Native128>(static_cast<std::uint64_t>(lh)) +
                          MulHi64(a.lo, b.lo);  // below 3 2^64
    return FromNative(ToNative(Mul64(a.hi, b.hi)) + (hl >> 64) + (lh >> 64) + (mid >> 64));
#else
    const U128 hh = Mul64(a.hi, b.hi);
    const U128 hl = Mul64(a.hi, b.lo);
    const U128 lh = Mul64(a.lo, b.hi);
    const std::uint64_t ll = MulHi64(a.lo, b.lo);
    // The middle column: hl.lo + lh.lo + ll and its carries into hh.
    U128 mid = Add(U128{0, hl.lo}, U128{0, lh.lo});
    mid = Add(mid, U128{0, ll});
    return Add(Add(hh, U128{0, hl.hi}), Add(U128{0, lh.hi}, U128{0, mid.hi}));
#endif
}

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// (hi * 2^64 + lo) / d for d >= 2^63 and hi < d (the quotient fits in 64
// bits), in 64-bit operations: two steps of schoolbook division by 32-bit
// digits of the normalized divisor.
constexpr QuotientRemainder DivideByNormalizedPortable(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & 0xffffffffu;
    const std::uint64_t l1 = lo >> 32, l0 = lo & 0xffffffffu;

    std::uint64_t q1 = hi / d1;
    std::uint64_t rhat = hi - q1 * d1;
    while (q1 >= kBase || q1 * d0 > ((rhat << 32) | l1)) {
        --q1;
        rhat += d1;
        if (rhat >= kBase) break;
    }
    const std::uint64_t mid = (hi << 32) + l1 - q1 * d;  // < d, exact modulo 2^64

    std::uint64_t q0 = mid / d1;
    rhat = mid - q0 * d1;
    while (q0 >= kBase || q0 * d0 > ((rhat << 32) | l0)) {
        --q0;
        rhat += d1;
        if (rhat >= kBase) break;
    }
    return {(q1 << 32) + q0, (mid << 32) + l0 - q0 * d};
}

// The same, with the processor's 128-by-64 division where there is one.
constexpr QuotientRemainder DivideByNormalized(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
    if (!std::is_constant_evaluated()) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
        std::uint64_t q, r;
        __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
        return {q, r};
#elif defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
        std::uint64_t r;
        const std::uint64_t q = _udiv128(hi, lo, d, &r);
        return {q, r};
#endif
    }
    return DivideByNormalizedPortable(hi, lo, d);
}

}  // namespace extended
