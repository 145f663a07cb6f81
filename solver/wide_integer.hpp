#pragma once

// Unsigned 128-bit integers as two 64-bit words, for the fixed-point
// arithmetic of the integer elementary functions. Everything is plain 64-bit
// integer arithmetic except the 64 x 64 -> 128-bit product, which lives in
// Mul64 alone: the compiler's 128-bit type where there is one, the MSVC
// intrinsic on x64, else four 32 x 32-bit products.

#include <bit>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
#include <intrin.h>
#endif

namespace softelem {

struct U128 {
    uint64_t hi, lo;
};

// The full product a * b.
inline U128 Mul64(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide p = static_cast<Wide>(a) * b;
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#elif defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
    uint64_t hi;
    const uint64_t lo = _umul128(a, b, &hi);
    return {hi, lo};
#else
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
#endif
}

// floor(a * b / 2^64) for 64-bit a, b.
inline uint64_t MulHi64(uint64_t a, uint64_t b) { return Mul64(a, b).hi; }

#if defined(__SIZEOF_INT128__)
// Sums and carries through the compiler's 128-bit type: add/adc without
// branches (written with comparisons, carries may become data-dependent
// branches).
__extension__ using Native128 = unsigned __int128;
inline Native128 ToNative(U128 a) { return (static_cast<Native128>(a.hi) << 64) | a.lo; }
inline U128 FromNative(Native128 v) { return {static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v)}; }

inline U128 Add(U128 a, U128 b) { return FromNative(ToNative(a) + ToNative(b)); }

// a - b modulo 2^128.
inline U128 Sub(U128 a, U128 b) { return FromNative(ToNative(a) - ToNative(b)); }
#else
inline U128 Add(U128 a, U128 b) {
    const uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + static_cast<uint64_t>(lo < a.lo), lo};
}

// a - b modulo 2^128.
inline U128 Sub(U128 a, U128 b) { return {a.hi - b.hi - static_cast<uint64_t>(a.lo < b.lo), a.lo - b.lo}; }
#endif

inline U128 Negate(U128 a) { return Sub(U128{0, 0}, a); }

// -a modulo 2^128 where mask is all ones, a where it is 0; no branch.
inline U128 NegateIf(U128 a, uint64_t mask) { return Sub(U128{a.hi ^ mask, a.lo ^ mask}, U128{mask, mask}); }

inline bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

inline bool IsZero(U128 a) { return (a.hi | a.lo) == 0; }

// a >> n and a << n (modulo 2^128) for 0 <= n < 128.
inline U128 ShiftRight(U128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {0, a.hi >> (n - 64)};
    return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

inline U128 ShiftLeft(U128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.lo << (n - 64), 0};
    return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

// Index of the highest set bit (v != 0).
inline int TopBit64(uint64_t v) { return 63 - std::countl_zero(v); }

inline int TopBit(U128 a) { return a.hi != 0 ? 64 + TopBit64(a.hi) : TopBit64(a.lo); }

// floor(a * b / 2^64) for 128-bit a and 64-bit b; the product's top must fit
// in 128 bits. Exact.
inline U128 MulHi128x64(U128 a, uint64_t b) {
    const U128 h = Mul64(a.hi, b);
    const U128 l = Mul64(a.lo, b);
    return Add(h, U128{0, l.hi});
}

// floor(a * b / 2^128) for 128-bit a and b. Exact.
inline U128 MulHi(U128 a, U128 b) {
#if defined(__SIZEOF_INT128__)
    const Native128 hl = ToNative(Mul64(a.hi, b.lo));
    const Native128 lh = ToNative(Mul64(a.lo, b.hi));
    const Native128 mid = static_cast<uint64_t>(hl) + static_cast<Native128>(static_cast<uint64_t>(lh)) +
                          MulHi64(a.lo, b.lo);  // below 3 2^64
    return FromNative(ToNative(Mul64(a.hi, b.hi)) + (hl >> 64) + (lh >> 64) + (mid >> 64));
#else
    const U128 hh = Mul64(a.hi, b.hi);
    const U128 hl = Mul64(a.hi, b.lo);
    const U128 lh = Mul64(a.lo, b.hi);
    const uint64_t ll = MulHi64(a.lo, b.lo);
    // The middle column: hl.lo + lh.lo + ll and its carries into hh.
    U128 mid = Add(U128{0, hl.lo}, U128{0, lh.lo});
    mid = Add(mid, U128{0, ll});
    return Add(Add(hh, U128{0, hl.hi}), Add(U128{0, lh.hi}, U128{0, mid.hi}));
#endif
}

}  // namespace softelem
