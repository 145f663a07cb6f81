#pragma once

// The x87 extended format, bit for bit: the one layout of its bits, its
// constants, the exception flags (with the x87 status-word values), the
// classification of an encoding and the NaN an operation delivers. Plain
// integers, no arithmetic: SoftExtended computes on these bits, and so do
// the integer paths of exp, sin and cos; long_double.hpp reads a long double
// into them where it is this format.
//
// A finite number is significand * 2^(e - kBias - 63) with e the biased
// exponent field, except that field 0 stands for e = 1 (subnormals).

#include <cstdint>

namespace extended {

// Significand with an explicit integer bit at bit 63; sign at bit 15 and the
// biased exponent below it in signExponent.
struct Bits {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

inline constexpr int kBias = 16383;
// The exponent field: all ones for infinities and NaNs.
inline constexpr std::uint16_t kExponentMask = 0x7fff;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
inline constexpr Bits kOne = {kIntegerBit, kBias};
// The default NaN, the x87's "real indefinite": what an invalid operation
// delivers.
inline constexpr Bits kDefaultNaN = {0xc000000000000000u, 0xffff};

// Exception flags: the x87 status-word bits.
enum : unsigned {
    FlagInvalid = 0x01,
    FlagDenormal = 0x02,
    FlagDivideByZero = 0x04,
    FlagOverflow = 0x08,
    FlagUnderflow = 0x10,
    FlagInexact = 0x20,
};

// A result with the exception flags its operation raised.
struct Outcome {
    Bits value;
    unsigned flags;
};

enum class Kind { Zero, Subnormal, Normal, Infinity, QuietNaN, SignalingNaN, Unsupported };

constexpr bool SignOf(Bits x) { return (x.signExponent >> 15) != 0; }
constexpr int ExponentFieldOf(Bits x) { return x.signExponent & kExponentMask; }
constexpr std::uint16_t SignBit(bool negative) { return negative ? 0x8000 : 0; }

// Pseudo-infinities, pseudo-NaNs and unnormals (an exponent field other than
// 0 with the integer bit clear) are invalid operands on the x87. A
// pseudo-denormal (field 0, integer bit set) is a subnormal operand with the
// value of field 1.
constexpr Kind Classify(Bits x) {
    const int e = ExponentFieldOf(x);
    const std::uint64_t m = x.significand;
    if (e == 0) return m == 0 ? Kind::Zero : Kind::Subnormal;
    if ((m & kIntegerBit) == 0) return Kind::Unsupported;
    if (e != kExponentMask) return Kind::Normal;
    if ((m << 1) == 0) return Kind::Infinity;
    return (m & kQuietBit) != 0 ? Kind::QuietNaN : Kind::SignalingNaN;
}

constexpr bool IsNaNKind(Kind k) { return k == Kind::QuietNaN || k == Kind::SignalingNaN; }

constexpr Bits Infinity(bool negative) { return {kIntegerBit, static_cast<std::uint16_t>(SignBit(negative) | 0x7fff)}; }
constexpr Bits Zero(bool negative) { return {0, SignBit(negative)}; }

// The quiet NaN an operation with a NaN operand delivers, as the x87 picks
// it: a signaling NaN raises invalid; of two NaNs the quiet one wins over a
// signaling one, otherwise the one with the larger significand (the positive
// one on a tie); the result is quieted.
constexpr Outcome PropagateNaN(Bits a, Kind ka, Bits b, Kind kb) {
    const unsigned flags = (ka == Kind::SignalingNaN || kb == Kind::SignalingNaN) ? FlagInvalid : 0u;
    Bits pick = a;
    if (!IsNaNKind(ka)) {
        pick = b;
    } else if (IsNaNKind(kb)) {
        if (ka != kb) {
            pick = ka == Kind::QuietNaN ? a : b;
        } else if (a.significand != b.significand) {
            pick = a.significand > b.significand ? a : b;
        } else {
            pick = a.signExponent <= b.signExponent ? a : b;
        }
    }
    pick.significand |= kQuietBit;
    return {pick, flags};
}

// The same for an operation with one operand, a NaN of kind k: that NaN,
// quieted.
constexpr Outcome PropagateNaN(Bits a, Kind k) {
    return {{a.significand | kQuietBit, a.signExponent}, k == Kind::SignalingNaN ? FlagInvalid : 0u};
}

}  // namespace extended
