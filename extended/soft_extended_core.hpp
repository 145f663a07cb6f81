#pragma once

// The complete arithmetic of the x87 extended format as pure constexpr
// functions: every operand kind (zeros, subnormals, infinities, NaNs, the
// encodings the x87 rejects), rounding to nearest even at 64-bit precision,
// subnormal results rounded once at their own precision, and the exception
// flags each operation raises, all as the x87 does with precision control
// at 64 bits, rounding to nearest and every exception masked. The flags are
// returned, never recorded: SoftExtended's out-of-line paths record them and
// trap, and constant evaluation rejects an invalid, overflowing or
// zero-dividing operation. The format's bits, constants and classification
// are those of format.hpp.

#include <bit>
#include <cstdint>

#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace extended::detail {

// Tininess of an inexact result is judged after rounding, as the x87 does:
// a value that rounds to the smallest normal at 64-bit precision with an
// unbounded exponent is not tiny.
inline constexpr bool kTininessAfterRounding = true;

// Carry out of lo + 0x7fffffffffffffff + (odd ? 1 : 0): 1 exactly when a
// significand ending in the given parity, followed by the fraction lo / 2^64,
// rounds up to nearest, ties to even.
constexpr std::uint64_t RoundsUp(std::uint64_t lo, std::uint64_t odd) {
    const std::uint64_t t = lo + 0x7fffffffffffffffu;
    return static_cast<std::uint64_t>(t < lo) + static_cast<std::uint64_t>((t + odd) < t);
}

// A finite nonzero value as significand * 2^(exponent - kBias - 63), the
// significand normalized (bit 63 set); the exponent is below 1 for
// subnormals.
struct Unpacked {
    std::uint64_t significand;
    int exponent;
};

constexpr Unpacked Unpack(Bits x) {
    const int e = ExponentFieldOf(x);
    if (e != 0) return {x.significand, e};
    const int shift = std::countl_zero(x.significand);
    return {x.significand << shift, 1 - shift};
}

// The value (significand + extra / 2^64) * 2^(exponent - kBias - 63),
// significand normalized, exponent unbounded, rounded to nearest even into the
// format: overflow to infinity, subnormal results denormalized and rounded
// once. `extra` carries the bits below the significand, its bit 0 sticky.
constexpr Outcome RoundAndPack(bool negative, int exponent, std::uint64_t significand, std::uint64_t extra) {
    const std::uint16_t sign = SignBit(negative);
    if (exponent >= 1) {
        significand += RoundsUp(extra, significand & 1);
        if (significand == 0) {
            significand = kIntegerBit;
            ++exponent;
        }
        if (exponent >= kExponentMask) return {Infinity(negative), FlagOverflow | FlagInexact};
        return {{significand, static_cast<std::uint16_t>(sign | exponent)}, extra != 0 ? FlagInexact : 0u};
    }
    // Below the normal range: shift to exponent 1 and round at the
    // subnormal's own precision.
    const bool roundsToNormal = significand == ~std::uint64_t{0} && RoundsUp(extra, 1) != 0 && exponent == 0;
    const unsigned shift = static_cast<unsigned>(1 - exponent);
    U128 v{significand, extra};
    if (shift >= 128) {
        v = {0, IsZero(v) ? 0u : 1u};
    } else {
        v = ShiftRightJam(v, shift);
    }
    significand = v.hi + RoundsUp(v.lo, v.hi & 1);
    unsigned flags = 0;
    if (v.lo != 0) {
        flags = FlagInexact;
        if (!(kTininessAfterRounding && roundsToNormal)) flags |= FlagUnderflow;
    }
    // A significand that rounded up to 2^63 is the smallest normal.
    const auto field = static_cast<std::uint16_t>(significand >> 63);
    return {{significand, static_cast<std::uint16_t>(sign | field)}, flags};
}

// a + b, or a - b with subtract: the sum of two normalized operands with
// unbounded exponents. Both operands are aligned one bit below the top of a
// 128-bit word, the smaller one shifted right with a sticky bit; the sum then
// fits and a difference is never negative.
constexpr Outcome AddUnpacked(bool signA, Unpacked a, bool signB, Unpacked b) {
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        const Unpacked t = a;
        a = b;
        b = t;
        const bool s = signA;
        signA = signB;
        signB = s;
    }
    const int gap = a.exponent - b.exponent;
    const unsigned d = gap > 127 ? 127u : static_cast<unsigned>(gap);
    const U128 wa{a.significand >> 1, a.significand << 63};
    const U128 wb = ShiftRightJam(U128{b.significand >> 1, b.significand << 63}, d);
    const U128 r = signA == signB ? Add(wa, wb) : Sub(wa, wb);
    if (IsZero(r)) return {Zero(false), 0};
    const unsigned s = LeadingZeros(r);
    const U128 n = ShiftLeft(r, s);
    return RoundAndPack(signA, a.exponent + 1 - static_cast<int>(s), n.hi, n.lo);
}

constexpr Outcome Add(Bits a, Bits b, bool subtract) {
    const Kind ka = Classify(a), kb = Classify(b);
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) return {kDefaultNaN, FlagInvalid};
    if (IsNaNKind(ka) || IsNaNKind(kb)) return PropagateNaN(a, ka, b, kb);
    const unsigned denormal = (ka == Kind::Subnormal || kb == Kind::Subnormal) ? FlagDenormal : 0u;
    const bool signA = SignOf(a);
    const bool signB = SignOf(b) != subtract;
    if (ka == Kind::Infinity) {
        if (kb == Kind::Infinity && signA != signB) return {kDefaultNaN, FlagInvalid};
        return {Infinity(signA), denormal};
    }
    if (kb == Kind::Infinity) return {Infinity(signB), denormal};
    if (ka == Kind::Zero && kb == Kind::Zero) return {Zero(signA && signB), 0};
    if (ka == Kind::Zero || kb == Kind::Zero) {
        const bool sign = ka == Kind::Zero ? signB : signA;
        const Unpacked u = Unpack(ka == Kind::Zero ? b : a);
        Outcome o = RoundAndPack(sign, u.exponent, u.significand, 0);
        o.flags |= denormal;
        return o;
    }
    Outcome o = AddUnpacked(signA, Unpack(a), signB, Unpack(b));
    o.flags |= denormal;
    return o;
}

constexpr Outcome Multiply(Bits a, Bits b) {
    const Kind ka = Classify(a), kb = Classify(b);
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) return {kDefaultNaN, FlagInvalid};
    if (IsNaNKind(ka) || IsNaNKind(kb)) return PropagateNaN(a, ka, b, kb);
    const unsigned denormal = (ka == Kind::Subnormal || kb == Kind::Subnormal) ? FlagDenormal : 0u;
    const bool sign = SignOf(a) != SignOf(b);
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == Kind::Zero || kb == Kind::Zero) return {kDefaultNaN, FlagInvalid};
        return {Infinity(sign), denormal};
    }
    if (ka == Kind::Zero || kb == Kind::Zero) return {Zero(sign), denormal};
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const U128 p = Mul64(ua.significand, ub.significand);
    const unsigned top = static_cast<unsigned>(p.hi >> 63);
    const U128 n = ShiftLeft(p, 1 - top);
    Outcome o = RoundAndPack(sign, ua.exponent + ub.exponent - kBias + static_cast<int>(top), n.hi, n.lo);
    o.flags |= denormal;
    return o;
}

// The 64-bit quotient of two normalized significands, and below it the rest
// of the exact quotient as far as rounding needs it: exactly a half, more or
// less than a half, or nothing.
struct SignificandQuotient {
    std::uint64_t quotient;
    std::uint64_t extra;
    bool belowOne;  // a < b: the quotient was scaled by 2
};

constexpr SignificandQuotient DivideSignificands(std::uint64_t a, std::uint64_t b) {
    const bool belowOne = a < b;
    const QuotientRemainder qr = belowOne ? DivideByNormalized(a, 0, b) : DivideByNormalized(a >> 1, a << 63, b);
    const std::uint64_t r = qr.remainder, rest = b - r;  // 2r vs b without overflow
    const std::uint64_t extra = r == 0 ? 0u : r < rest ? 1u : r == rest ? kIntegerBit : kIntegerBit | 1u;
    return {qr.quotient, extra, belowOne};
}

constexpr Outcome Divide(Bits a, Bits b) {
    const Kind ka = Classify(a), kb = Classify(b);
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) return {kDefaultNaN, FlagInvalid};
    if (IsNaNKind(ka) || IsNaNKind(kb)) return PropagateNaN(a, ka, b, kb);
    const unsigned denormal = (ka == Kind::Subnormal || kb == Kind::Subnormal) ? FlagDenormal : 0u;
    const bool sign = SignOf(a) != SignOf(b);
    if (ka == Kind::Infinity) {
        if (kb == Kind::Infinity) return {kDefaultNaN, FlagInvalid};
        return {Infinity(sign), denormal};
    }
    if (kb == Kind::Infinity) return {Zero(sign), denormal};
    // The x87 reports a zero divisor before a denormal dividend.
    if (kb == Kind::Zero) {
        if (ka == Kind::Zero) return {kDefaultNaN, FlagInvalid};
        return {Infinity(sign), FlagDivideByZero};
    }
    if (ka == Kind::Zero) return {Zero(sign), denormal};
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const SignificandQuotient q = DivideSignificands(ua.significand, ub.significand);
    Outcome o = RoundAndPack(sign, ua.exponent - ub.exponent + kBias - (q.belowOne ? 1 : 0), q.quotient, q.extra);
    o.flags |= denormal;
    return o;
}

// Exact conversion of a double (given by its bits); a subnormal double is a
// denormal operand, a signaling NaN is quieted with invalid.
constexpr Outcome FromDouble(std::uint64_t bits) {
    const bool negative = (bits >> 63) != 0;
    const int e = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & 0xfffffffffffffu;
    const std::uint16_t sign = SignBit(negative);
    if (e == 0x7ff) {
        if (fraction == 0) return {Infinity(negative), 0};
        const unsigned flags = (fraction >> 51) == 0 ? FlagInvalid : 0u;
        return {{kIntegerBit | kQuietBit | (fraction << 11), static_cast<std::uint16_t>(sign | 0x7fff)}, flags};
    }
    if (e == 0) {
        if (fraction == 0) return {Zero(negative), 0};
        const int shift = std::countl_zero(fraction);
        return {{fraction << shift, static_cast<std::uint16_t>(sign | (kBias - 1022 - (shift - 11)))}, FlagDenormal};
    }
    return {{kIntegerBit | (fraction << 11), static_cast<std::uint16_t>(sign | (e - 1023 + kBias))}, 0};
}

struct DoubleOutcome {
    std::uint64_t bits;
    unsigned flags;
};

inline constexpr std::uint64_t kDoubleIndefinite = 0xfff8000000000000u;

// Rounding to double in one step, as an x87 store to a 64-bit cell: nearest
// even, subnormal doubles included, overflow to infinity; a NaN keeps the top
// of its significand, quieted.
constexpr DoubleOutcome ToDouble(Bits x) {
    const Kind k = Classify(x);
    const std::uint64_t sign = static_cast<std::uint64_t>(SignOf(x)) << 63;
    switch (k) {
        case Kind::Unsupported: return {kDoubleIndefinite, FlagInvalid};
        case Kind::QuietNaN:
        case Kind::SignalingNaN:
            return {sign | 0x7ff8000000000000u | ((x.significand >> 11) & 0xfffffffffffffu),
                    k == Kind::SignalingNaN ? FlagInvalid : 0u};
        case Kind::Infinity: return {sign | 0x7ff0000000000000u, 0};
        case Kind::Zero: return {sign, 0};
        default: break;
    }
    // A store does not report a denormal operand.
    constexpr unsigned denormal = 0;
    const Unpacked u = Unpack(x);
    const int e = u.exponent - kBias + 1023;  // biased double exponent
    if (e >= 0x7ff) return {sign | 0x7ff0000000000000u, FlagOverflow | FlagInexact | denormal};
    if (e >= 1) {
        std::uint64_t m = u.significand >> 11;
        const std::uint64_t rest = u.significand << 53;
        m += RoundsUp(rest, m & 1);
        // m carries into the exponent: 2^53 is the next binade's 1.0.
        const std::uint64_t bits = (static_cast<std::uint64_t>(e - 1) << 52) + m;
        if ((bits >> 52) >= 0x7ff) return {sign | 0x7ff0000000000000u, FlagOverflow | FlagInexact | denormal};
        return {sign | bits, (rest != 0 ? FlagInexact : 0u) | denormal};
    }
    // A subnormal double (or zero): 53 - (1 - e) significant bits left.
    const unsigned shift = static_cast<unsigned>(11 + 1 - e);
    U128 v{u.significand, 0};
    v = shift >= 128 ? U128{0, 1} : ShiftRightJam(v, shift);
    const bool roundsToNormal = e == 0 && (u.significand >> 11) == 0x1fffffffffffffu &&
                                RoundsUp(u.significand << 53, 1) != 0;
    const std::uint64_t m = v.hi + RoundsUp(v.lo, v.hi & 1);
    unsigned flags = denormal;
    if (v.lo != 0) {
        flags |= FlagInexact;
        if (!(kTininessAfterRounding && roundsToNormal)) flags |= FlagUnderflow;
    }
    return {sign | m, flags};  // m = 2^52 is the smallest normal double
}

struct IntegerOutcome {
    std::int64_t value;
    unsigned flags;
};

inline constexpr std::int64_t kIntegerIndefinite = static_cast<std::int64_t>(std::uint64_t{1} << 63);

// Conversion to a 64-bit integer rounding toward zero; NaNs and values out of
// range are invalid and give the x87's integer indefinite, -2^63.
constexpr IntegerOutcome ToInt64Truncated(Bits x) {
    const Kind k = Classify(x);
    if (k == Kind::Zero) return {0, 0};
    if (k != Kind::Normal && k != Kind::Subnormal) return {kIntegerIndefinite, FlagInvalid};
    const Unpacked u = Unpack(x);
    const int e = u.exponent - kBias;  // value in [2^e, 2^(e+1))
    const bool negative = SignOf(x);
    if (e < 0) return {0, FlagInexact};  // a store does not report a denormal operand
    if (e >= 63) {
        if (e == 63 && negative && u.significand == kIntegerBit) return {kIntegerIndefinite, 0};
        return {kIntegerIndefinite, FlagInvalid};
    }
    const std::uint64_t magnitude = u.significand >> (63 - e);
    const bool exact = (u.significand << e << 1) == 0;
    const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return {value, exact ? 0u : FlagInexact};
}

enum class Order { Less, Equal, Greater, Unordered };

struct CompareOutcome {
    Order order;
    unsigned flags;
};

// A quiet comparison (the x87 FUCOM): unordered with a NaN, invalid only for
// a signaling NaN or an unsupported encoding; -0 equals +0.
constexpr CompareOutcome Compare(Bits a, Bits b) {
    const Kind ka = Classify(a), kb = Classify(b);
    if (ka == Kind::Unsupported || kb == Kind::Unsupported || ka == Kind::SignalingNaN || kb == Kind::SignalingNaN)
        return {Order::Unordered, FlagInvalid};
    if (ka == Kind::QuietNaN || kb == Kind::QuietNaN) return {Order::Unordered, 0};
    const unsigned denormal = (ka == Kind::Subnormal || kb == Kind::Subnormal) ? FlagDenormal : 0u;
    // Signed magnitudes: the biased exponent (1 for subnormals, so that a
    // pseudo-denormal compares as its value) then the significand.
    const auto key = [](Bits x, Kind k) -> U128 {
        if (k == Kind::Zero) return {0, 0};
        const int e = ExponentFieldOf(x);
        return {static_cast<std::uint64_t>(e == 0 ? 1 : e), x.significand};
    };
    const U128 ma = key(a, ka), mb = key(b, kb);
    const bool za = ka == Kind::Zero, zb = kb == Kind::Zero;
    const bool na = SignOf(a) && !za, nb = SignOf(b) && !zb;
    if (na != nb) return {na ? Order::Less : Order::Greater, denormal};
    if (ma.hi == mb.hi && ma.lo == mb.lo) return {Order::Equal, denormal};
    const bool magnitudeLess = ma.hi < mb.hi || (ma.hi == mb.hi && ma.lo < mb.lo);
    return {magnitudeLess != na ? Order::Less : Order::Greater, denormal};
}

}  // namespace extended::detail
