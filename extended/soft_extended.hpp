#pragma once

// SoftExtended: the x87 extended format (64-bit significand, 15-bit
// exponent) in portable integer code, giving bit for bit what the x87 gives
// with control word 0x1332 (64-bit precision, rounding to nearest even): the
// same results, signed zeros, subnormals, infinities and NaNs, and the same
// exception flags, with traps for the unmasked ones (soft_extended_flags.hpp).
//
// Normal operands with a normal result take a short, branch-light inline
// path of integer instructions; every other case calls an out-of-line
// function (soft_extended.cpp) that records the flags and traps, so its
// return address (the instruction after the call) names the expression's
// place in the caller. Constant evaluation uses the general arithmetic of
// soft_extended_core.hpp and rejects an operation that would raise invalid,
// division by zero or overflow.
//
// Mixed operands: a double converts exactly (implicitly); an integer operand
// of + - * / converts exactly to the extended format (never through double);
// a long double does not convert at all (it may be another format).
//
// Flags: Invalid, DivideByZero and Overflow are exact for every operation.
// Denormal and Underflow are raised by the out-of-line paths, which handle
// every denormal operand and every tiny result, so they are exact too.
// Inexact is raised by the out-of-line paths only: an inexact result of the
// inline path (normal operands, normal result) leaves it alone. Recording it
// there would put a store on every operation; nothing in the program reads it.

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "extended/format.hpp"
#include "extended/soft_extended_core.hpp"
#include "extended/soft_extended_flags.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define EXTENDED_INLINE [[gnu::always_inline, gnu::artificial]] inline
#define EXTENDED_SLOW [[gnu::noinline, gnu::cold]]
#define EXTENDED_LIKELY(x) __builtin_expect(static_cast<bool>(x), 1)
#elif defined(_MSC_VER)
#define EXTENDED_INLINE __forceinline
#define EXTENDED_SLOW __declspec(noinline)
#define EXTENDED_LIKELY(x) (x)
#else
#define EXTENDED_INLINE inline
#define EXTENDED_SLOW
#define EXTENDED_LIKELY(x) (x)
#endif

namespace extended {

struct SoftExtended;

namespace detail {

// The bits of a double and back, also in constant evaluation: std::bit_cast
// where the library has it, else the compiler's builtin that std::bit_cast is
// made of (emscripten's libc++ of clang 14 lacks it). The same bits either way.
template <class To, class From>
EXTENDED_INLINE constexpr To BitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

// The out-of-line paths: any operands, flags recorded, traps taken. The
// result goes through a pointer into the caller's frame, so that a call in
// tail position cannot become a jump and its return address stays in the
// caller.
EXTENDED_SLOW void AddSlow(SoftExtended a, SoftExtended b, SoftExtended* result);
EXTENDED_SLOW void SubtractSlow(SoftExtended a, SoftExtended b, SoftExtended* result);
EXTENDED_SLOW void MultiplySlow(SoftExtended a, SoftExtended b, SoftExtended* result);
EXTENDED_SLOW void DivideSlow(SoftExtended a, SoftExtended b, SoftExtended* result);
EXTENDED_SLOW void FromDoubleSlow(std::uint64_t bits, SoftExtended* result);
EXTENDED_SLOW void ToDoubleSlow(SoftExtended x, std::uint64_t* result);
EXTENDED_SLOW void ToInt64Slow(SoftExtended x, std::int64_t* result);
EXTENDED_SLOW void CompareSlow(SoftExtended a, SoftExtended b, Order* result);

// Reached only in constant evaluation, where calling it is an error: the
// constant expression raised invalid, division by zero or overflow.
void ConstantRaisedException();

constexpr unsigned kConstantFailure = FlagInvalid | FlagDivideByZero | FlagOverflow;

}  // namespace detail

// A number of the format with the x87's arithmetic. Its two members are the
// format's bits, as in Bits (format.hpp); BitsOf and FromBits convert.
// (A type of its own rather than one derived from Bits: GCC keeps the
// operations' values in registers better so.)
struct SoftExtended {
    std::uint64_t significand;   // explicit integer bit at bit 63
    std::uint16_t signExponent;  // sign at bit 15, biased exponent below

    SoftExtended() = default;

    static constexpr SoftExtended FromBits(std::uint64_t significand, std::uint16_t signExponent) {
        SoftExtended r;
        r.significand = significand;
        r.signExponent = signExponent;
        return r;
    }
    static constexpr SoftExtended FromBits(Bits b) { return FromBits(b.significand, b.signExponent); }

    // Exact.
    EXTENDED_INLINE constexpr SoftExtended(double d);  // NOLINT(google-explicit-constructor)
    template <std::integral I>
    EXTENDED_INLINE constexpr explicit SoftExtended(I v);
    // No silent conversion from a long double of another format.
    SoftExtended(long double) = delete;

    // Rounded once to nearest even, subnormal doubles included.
    EXTENDED_INLINE explicit operator double() const;
    // Truncated toward zero; out of range or NaN: invalid, -2^63.
    EXTENDED_INLINE explicit operator std::int64_t() const;

    constexpr SoftExtended operator-() const { return FromBits(significand, static_cast<std::uint16_t>(signExponent ^ 0x8000)); }
    constexpr SoftExtended operator+() const { return *this; }

    EXTENDED_INLINE constexpr SoftExtended& operator+=(SoftExtended b);
    EXTENDED_INLINE constexpr SoftExtended& operator-=(SoftExtended b);
    EXTENDED_INLINE constexpr SoftExtended& operator*=(SoftExtended b);
    EXTENDED_INLINE constexpr SoftExtended& operator/=(SoftExtended b);
};

constexpr Bits BitsOf(SoftExtended x) { return {x.significand, x.signExponent}; }

namespace detail {

constexpr SoftExtended ConstantResult(Outcome o) {
    if ((o.flags & kConstantFailure) != 0) ConstantRaisedException();
    return SoftExtended::FromBits(o.value);
}

// Both operands normal: exponent field 1..0x7ffe and the integer bit set.
EXTENDED_INLINE constexpr bool BothNormal(SoftExtended a, SoftExtended b) {
    const unsigned ea = a.signExponent & 0x7fffu, eb = b.signExponent & 0x7fffu;
    return ((ea - 1u < 0x7ffeu) & (eb - 1u < 0x7ffeu) & ((a.significand & b.significand) >> 63 != 0)) != 0;
}

// A result exponent that is a normal one.
EXTENDED_INLINE constexpr bool NormalExponent(int e) { return static_cast<unsigned>(e - 1) < 0x7ffeu; }

// The inline paths leave to the out-of-line ones every result that is not
// a normal number, and the rare rounding that carries out of the significand
// (a rounded significand of 0).

// a + b for normal operands, b's sign flipped for a subtraction; false when
// the result is not a normal number. Both significands sit one bit below the
// top of a 128-bit word (hi, lo), the smaller magnitude shifted right by the
// exponent gap: the sum then fits and a difference is never negative. From a
// gap of 66 on, the smaller operand lies entirely below the rounding bits of
// any result, where only its being nonzero counts: it becomes a sticky 1.
EXTENDED_INLINE constexpr bool AddNormal(SoftExtended a, SoftExtended b, std::uint16_t flipB, SoftExtended& result) {
    const unsigned sa = a.signExponent & 0x8000u, sb = (b.signExponent ^ flipB) & 0x8000u;
    const int ea = a.signExponent & 0x7fff, eb = b.signExponent & 0x7fff;
    // Order by magnitude without a branch: all ones when |a| < |b|, from the
    // borrow of (ea, ma) - (eb, mb).
    const int diff = ea - eb;
    const int swap32 = (diff - (a.significand < b.significand ? 1 : 0)) >> 31;
    const std::uint64_t swap = static_cast<std::uint64_t>(static_cast<std::int64_t>(swap32));
    const std::uint64_t mSwap = (a.significand ^ b.significand) & swap;
    const std::uint64_t mBig = a.significand ^ mSwap, mSmall = b.significand ^ mSwap;
    const int eBig = ea ^ ((ea ^ eb) & swap32);
    const unsigned gap = static_cast<unsigned>((diff ^ swap32) - swap32);
    const unsigned sign = sa ^ ((sa ^ sb) & static_cast<unsigned>(swap32));

    std::uint64_t hi, lo;
    if (EXTENDED_LIKELY(gap < 64)) {
        hi = (mSmall >> 1) >> gap;
        lo = mSmall << (63 - gap);
    } else {
        hi = 0;
        // Gap 64 and 65 keep part of mSmall; the bits shifted out stick.
        lo = gap >= 66 ? 1u : (mSmall >> (gap - 63)) | ((mSmall << (127 - gap)) != 0 ? 1u : 0u);
    }
    const std::uint64_t negate = sa == sb ? 0u : ~std::uint64_t{0};
    const U128 r = Add(U128{mBig >> 1, mBig << 63}, U128{hi ^ negate, lo ^ negate}, negate & 1);

    // Normalize: the top bit to bit 127 (a shift of 0..2 unless a
    // difference cancelled).
    unsigned s;
    if (EXTENDED_LIKELY(r.hi != 0)) {
        s = static_cast<unsigned>(std::countl_zero(r.hi));
        hi = (r.hi << s) | ((r.lo >> 1) >> (63 - s));
        lo = r.lo << s;
    } else {
        if (r.lo == 0) {  // an exact zero difference
            result = SoftExtended::FromBits(0, 0);
            return true;
        }
        s = 64u + static_cast<unsigned>(std::countl_zero(r.lo));
        hi = r.lo << (s - 64);
        lo = 0;
    }
    const int e = eBig + 1 - static_cast<int>(s);
    const std::uint64_t m = hi + RoundsUp(lo, hi & 1);
    result = SoftExtended::FromBits(m, static_cast<std::uint16_t>(sign | static_cast<unsigned>(e)));
    return NormalExponent(e) & (m != 0);
}

EXTENDED_INLINE constexpr bool MultiplyNormal(SoftExtended a, SoftExtended b, SoftExtended& result) {
    const U128 p = Mul64(a.significand, b.significand);
    const unsigned top = static_cast<unsigned>(p.hi >> 63);
    const unsigned s = top ^ 1u;  // 1 when the product is below 2^127
    const std::uint64_t hi = (p.hi << s) | ((p.lo >> 63) & s);
    const std::uint64_t lo = p.lo << s;
    const int e = (a.signExponent & 0x7fff) + (b.signExponent & 0x7fff) - kBias + static_cast<int>(top);
    const std::uint64_t m = hi + RoundsUp(lo, hi & 1);
    result = SoftExtended::FromBits(m, static_cast<std::uint16_t>(((a.signExponent ^ b.signExponent) & 0x8000) | e));
    return NormalExponent(e) & (m != 0);
}

EXTENDED_INLINE constexpr bool DivideNormal(SoftExtended a, SoftExtended b, SoftExtended& result) {
    const std::uint64_t ma = a.significand, mb = b.significand;
    // ma < mb: divide ma * 2^64, otherwise ma * 2^63; either quotient lies in [2^63, 2^64).
    const unsigned belowOne = ma < mb ? 1u : 0u;
    const QuotientRemainder qr = DivideByNormalized(ma >> (belowOne ^ 1u), (ma << 63) & (std::uint64_t{0} - (belowOne ^ 1u)), mb);
    const std::uint64_t r = qr.remainder, rest = mb - r;
    // Rounds up when the remainder is over half the divisor, or half of it
    // with an odd quotient.
    const std::uint64_t up = (r > rest) | ((r == rest) & qr.quotient);
    const int e = (a.signExponent & 0x7fff) - (b.signExponent & 0x7fff) + kBias - static_cast<int>(belowOne);
    const std::uint64_t m = qr.quotient + (up & 1);
    result = SoftExtended::FromBits(m, static_cast<std::uint16_t>(((a.signExponent ^ b.signExponent) & 0x8000) | e));
    return NormalExponent(e) & (m != 0);
}

EXTENDED_INLINE SoftExtended AddRuntime(SoftExtended a, SoftExtended b) {
    SoftExtended r;
    if (EXTENDED_LIKELY(BothNormal(a, b) && AddNormal(a, b, 0, r))) return r;
    AddSlow(a, b, &r);
    return r;
}

EXTENDED_INLINE SoftExtended SubtractRuntime(SoftExtended a, SoftExtended b) {
    SoftExtended r;
    if (EXTENDED_LIKELY(BothNormal(a, b) && AddNormal(a, b, 0x8000, r))) return r;
    SubtractSlow(a, b, &r);
    return r;
}

EXTENDED_INLINE SoftExtended MultiplyRuntime(SoftExtended a, SoftExtended b) {
    SoftExtended r;
    if (EXTENDED_LIKELY(BothNormal(a, b) && MultiplyNormal(a, b, r))) return r;
    MultiplySlow(a, b, &r);
    return r;
}

EXTENDED_INLINE SoftExtended DivideRuntime(SoftExtended a, SoftExtended b) {
    SoftExtended r;
    if (EXTENDED_LIKELY(BothNormal(a, b) && DivideNormal(a, b, r))) return r;
    DivideSlow(a, b, &r);
    return r;
}

EXTENDED_INLINE Order CompareRuntime(SoftExtended a, SoftExtended b) {
    Order r;
    CompareSlow(a, b, &r);
    return r;
}

// An order key of a normal number: the signed magnitude mapped so that
// unsigned 128-bit order is numeric order.
EXTENDED_INLINE constexpr U128 OrderKey(SoftExtended x) {
    const std::uint64_t negative = x.signExponent >> 15;
    return {static_cast<std::uint64_t>(x.signExponent ^ (0x8000u | (negative * 0x7fffu))), x.significand ^ (0 - negative)};
}

EXTENDED_INLINE constexpr bool KeyLess(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

}  // namespace detail

EXTENDED_INLINE constexpr SoftExtended::SoftExtended(double d) {
    const std::uint64_t bits = detail::BitCast<std::uint64_t>(d);
    if (std::is_constant_evaluated()) {
        const SoftExtended r = detail::ConstantResult(detail::FromDouble(bits));
        significand = r.significand;
        signExponent = r.signExponent;
        return;
    }
    const unsigned e = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (EXTENDED_LIKELY(e - 1u < 0x7feu)) {
        significand = (bits << 11) | kIntegerBit;
        signExponent = static_cast<std::uint16_t>(((bits >> 48) & 0x8000u) | (e + (kBias - 1023)));
        return;
    }
    detail::FromDoubleSlow(bits, this);
}

template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended::SoftExtended(I v) {
    const bool negative = v < 0;
    // The magnitude, also of the most negative value.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (magnitude == 0) {
        significand = 0;
        signExponent = 0;
        return;
    }
    const int s = std::countl_zero(magnitude);
    significand = magnitude << s;
    signExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - s));
}

EXTENDED_INLINE SoftExtended::operator double() const {
    const int de = static_cast<int>(signExponent & 0x7fff) - (kBias - 1023);
    if (EXTENDED_LIKELY((static_cast<unsigned>(de - 1) < 0x7feu) & (significand >> 63 != 0))) {
        std::uint64_t m = significand >> 11;
        m += detail::RoundsUp(significand << 53, m & 1);
        // A carry out of m moves the exponent up.
        const std::uint64_t bits = (static_cast<std::uint64_t>(de - 1) << 52) + m;
        if (EXTENDED_LIKELY(bits < 0x7ff0000000000000u))
            return detail::BitCast<double>(bits | (static_cast<std::uint64_t>(signExponent >> 15) << 63));
    }
    std::uint64_t bits;
    detail::ToDoubleSlow(*this, &bits);
    return detail::BitCast<double>(bits);
}

EXTENDED_INLINE SoftExtended::operator std::int64_t() const {
    const int e = static_cast<int>(signExponent & 0x7fff) - kBias;
    if (EXTENDED_LIKELY((static_cast<unsigned>(e) < 63u) & (significand >> 63 != 0))) {
        const std::uint64_t magnitude = significand >> (63 - e);
        return (signExponent >> 15) != 0 ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }
    std::int64_t r;
    detail::ToInt64Slow(*this, &r);
    return r;
}

EXTENDED_INLINE constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    if (std::is_constant_evaluated())
        return detail::ConstantResult(detail::Add(BitsOf(a), BitsOf(b), false));
    return detail::AddRuntime(a, b);
}

EXTENDED_INLINE constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
    if (std::is_constant_evaluated())
        return detail::ConstantResult(detail::Add(BitsOf(a), BitsOf(b), true));
    return detail::SubtractRuntime(a, b);
}

EXTENDED_INLINE constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    if (std::is_constant_evaluated())
        return detail::ConstantResult(detail::Multiply(BitsOf(a), BitsOf(b)));
    return detail::MultiplyRuntime(a, b);
}

EXTENDED_INLINE constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    if (std::is_constant_evaluated())
        return detail::ConstantResult(detail::Divide(BitsOf(a), BitsOf(b)));
    return detail::DivideRuntime(a, b);
}

// With an integer operand: the integer converted exactly.
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator+(SoftExtended a, I b) { return a + SoftExtended(b); }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator+(I a, SoftExtended b) { return SoftExtended(a) + b; }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator-(SoftExtended a, I b) { return a - SoftExtended(b); }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator-(I a, SoftExtended b) { return SoftExtended(a) - b; }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator*(SoftExtended a, I b) { return a * SoftExtended(b); }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator*(I a, SoftExtended b) { return SoftExtended(a) * b; }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator/(SoftExtended a, I b) { return a / SoftExtended(b); }
template <std::integral I>
EXTENDED_INLINE constexpr SoftExtended operator/(I a, SoftExtended b) { return SoftExtended(a) / b; }

EXTENDED_INLINE constexpr SoftExtended& SoftExtended::operator+=(SoftExtended b) { return *this = *this + b; }
EXTENDED_INLINE constexpr SoftExtended& SoftExtended::operator-=(SoftExtended b) { return *this = *this - b; }
EXTENDED_INLINE constexpr SoftExtended& SoftExtended::operator*=(SoftExtended b) { return *this = *this * b; }
EXTENDED_INLINE constexpr SoftExtended& SoftExtended::operator/=(SoftExtended b) { return *this = *this / b; }

namespace detail {

EXTENDED_INLINE constexpr Order CompareAny(SoftExtended a, SoftExtended b) {
    if (std::is_constant_evaluated()) {
        const CompareOutcome o = Compare(BitsOf(a), BitsOf(b));
        if ((o.flags & kConstantFailure) != 0) ConstantRaisedException();
        return o.order;
    }
    return CompareRuntime(a, b);
}

}  // namespace detail

// Quiet comparisons: unordered (every one false but !=) with a NaN, invalid
// only for a signaling NaN; -0 == +0.
EXTENDED_INLINE constexpr bool operator==(SoftExtended a, SoftExtended b) {
    if (!std::is_constant_evaluated() && EXTENDED_LIKELY(detail::BothNormal(a, b)))
        return a.significand == b.significand && a.signExponent == b.signExponent;
    return detail::CompareAny(a, b) == detail::Order::Equal;
}

EXTENDED_INLINE constexpr bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }

EXTENDED_INLINE constexpr bool operator<(SoftExtended a, SoftExtended b) {
    if (!std::is_constant_evaluated() && EXTENDED_LIKELY(detail::BothNormal(a, b)))
        return detail::KeyLess(detail::OrderKey(a), detail::OrderKey(b));
    return detail::CompareAny(a, b) == detail::Order::Less;
}

EXTENDED_INLINE constexpr bool operator>(SoftExtended a, SoftExtended b) {
    if (!std::is_constant_evaluated() && EXTENDED_LIKELY(detail::BothNormal(a, b)))
        return detail::KeyLess(detail::OrderKey(b), detail::OrderKey(a));
    return detail::CompareAny(a, b) == detail::Order::Greater;
}

EXTENDED_INLINE constexpr bool operator<=(SoftExtended a, SoftExtended b) {
    if (!std::is_constant_evaluated() && EXTENDED_LIKELY(detail::BothNormal(a, b)))
        return !detail::KeyLess(detail::OrderKey(b), detail::OrderKey(a));
    const detail::Order o = detail::CompareAny(a, b);
    return o == detail::Order::Less || o == detail::Order::Equal;
}

EXTENDED_INLINE constexpr bool operator>=(SoftExtended a, SoftExtended b) {
    if (!std::is_constant_evaluated() && EXTENDED_LIKELY(detail::BothNormal(a, b)))
        return !detail::KeyLess(detail::OrderKey(a), detail::OrderKey(b));
    const detail::Order o = detail::CompareAny(a, b);
    return o == detail::Order::Greater || o == detail::Order::Equal;
}

// |x| and the sign bit, as the x87 FABS and FXAM see them (NaNs included).
constexpr SoftExtended Abs(SoftExtended x) {
    return SoftExtended::FromBits(x.significand, static_cast<std::uint16_t>(x.signExponent & 0x7fff));
}
constexpr bool SignBit(SoftExtended x) { return (x.signExponent >> 15) != 0; }
// A NaN, or an encoding the x87 rejects (it behaves as one).
constexpr bool IsNaN(SoftExtended x) {
    const Kind k = Classify(BitsOf(x));
    return IsNaNKind(k) || k == Kind::Unsupported;
}

}  // namespace extended

#include "extended/soft_extended_literal.hpp"
