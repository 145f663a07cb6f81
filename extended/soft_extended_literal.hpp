#pragma once

// The literal suffix _ext: a numeric literal read at compile time into the
// SoftExtended holding exactly its value, e.g. 0xc.ccccccccccccccdp-8_ext,
// 2.0_ext, 400_ext, 0.5_ext, 1e3_ext. Hexadecimal floating literals, decimal,
// octal, binary and hexadecimal integers, and decimal literals whose value is
// a dyadic number (written with at most 37 significant digits) are accepted;
// a literal whose value the format cannot hold exactly (more than 64
// significant bits, 0.05, out of range) does not compile: nothing is ever
// rounded silently. The extended constants of the program are written in
// hexadecimal.
//
// Included at the end of soft_extended.hpp.

#include <cstdint>

#include "extended/soft_extended_core.hpp"
#include "extended/uint128.hpp"

namespace extended::detail {

// Called only where a literal is not exactly representable: in constant
// evaluation, calling it is an error.
void LiteralNotExact();

struct ExactValue {
    U128 integer;  // value = integer * 2^exponent
    int exponent;
};

consteval int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// acc * radix + digit; radix <= 16, acc below 2^124.
consteval U128 AppendDigit(U128 acc, unsigned radix, unsigned digit) {
    if ((acc.hi >> 59) != 0) LiteralNotExact();
    const U128 lo = Mul64(acc.lo, radix);
    return Add(U128{acc.hi * radix + lo.hi, lo.lo}, U128{0, digit});
}

// value * 5 (checked).
consteval U128 TimesFive(U128 v) {
    if ((v.hi >> 60) != 0) LiteralNotExact();
    return Add(ShiftLeft(v, 2), v);
}

// value / 5 if it divides exactly.
consteval U128 DividedByFive(U128 v) {
    const std::uint64_t hiQ = v.hi / 5, hiR = v.hi % 5;
    // (hiR * 2^64 + lo) / 5 in two 32-bit steps.
    const std::uint64_t mid = (hiR << 32) | (v.lo >> 32);
    const std::uint64_t midQ = mid / 5, midR = mid % 5;
    const std::uint64_t low = (midR << 32) | (v.lo & 0xffffffffu);
    const std::uint64_t lowQ = low / 5, lowR = low % 5;
    if (lowR != 0) LiteralNotExact();
    return {hiQ, (midQ << 32) | lowQ};
}

// Digits in the given radix with an optional point; digit separators are
// skipped. The value is integer * radix^-(digits after the point). Trailing
// zero digits are counted, not multiplied in, so that 1000...0 of any length
// is read; `zeros` of them follow `integer`.
struct DigitRun {
    U128 integer;
    int zeros;
    int fractionDigits;
    const char* rest;
};

consteval DigitRun ReadDigits(const char* s, unsigned radix) {
    DigitRun run{{0, 0}, 0, 0, s};
    bool afterPoint = false;
    for (;; ++s) {
        const char c = *s;
        if (c == '\'') continue;
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        const int d = HexDigit(c);
        if (d < 0 || static_cast<unsigned>(d) >= radix) break;
        if (afterPoint) ++run.fractionDigits;
        if (d == 0) {
            ++run.zeros;
            continue;
        }
        for (; run.zeros > 0; --run.zeros) run.integer = AppendDigit(run.integer, radix, 0);
        run.integer = AppendDigit(run.integer, radix, static_cast<unsigned>(d));
    }
    run.rest = s;
    return run;
}

consteval int ReadExponent(const char* s) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') LiteralNotExact();
    int e = 0;
    for (; *s != '\0'; ++s) {
        if (*s == '\'') continue;
        if (*s < '0' || *s > '9') LiteralNotExact();
        if (e > 100000) LiteralNotExact();
        e = e * 10 + (*s - '0');
    }
    return negative ? -e : e;
}

// integer * 2^exponent as a SoftExtended, if exactly representable.
consteval Bits PackExact(U128 integer, int exponent) {
    if (IsZero(integer)) return {0, 0};
    while ((integer.lo & 1) == 0) {
        integer = ShiftRight(integer, 1);
        ++exponent;
    }
    const int bits = 128 - static_cast<int>(LeadingZeros(integer));
    if (bits > 64) LiteralNotExact();
    const std::uint64_t significand = integer.lo << (64 - bits);
    int e = exponent + bits - 1 + kBias;  // biased exponent of the leading bit
    if (e >= kExponentMask) LiteralNotExact();
    if (e >= 1) return {significand, static_cast<std::uint16_t>(e)};
    // Subnormal: the shifted-out bits must be zeros.
    const int shift = 1 - e;
    if (shift >= 64 || (significand << (64 - shift)) != 0) LiteralNotExact();
    return {significand >> shift, 0};
}

consteval Bits ParseLiteral(const char* s) {
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        const DigitRun run = ReadDigits(s + 2, 16);
        int exponent = 4 * (run.zeros - run.fractionDigits);
        if (*run.rest == 'p' || *run.rest == 'P') {
            exponent += ReadExponent(run.rest + 1);
        } else if (*run.rest != '\0' || run.fractionDigits != 0) {
            LiteralNotExact();
        }
        return PackExact(run.integer, exponent);
    }
    if (s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
        const DigitRun run = ReadDigits(s + 2, 2);
        if (*run.rest != '\0' || run.fractionDigits != 0) LiteralNotExact();
        return PackExact(run.integer, run.zeros);
    }
    bool octal = s[0] == '0';
    for (const char* p = s; *p != '\0'; ++p)
        if (*p == '.' || *p == 'e' || *p == 'E') octal = false;
    if (octal) {
        const DigitRun run = ReadDigits(s, 8);
        if (*run.rest != '\0') LiteralNotExact();
        return PackExact(run.integer, 3 * run.zeros);
    }
    // Decimal: integer * 10^e = integer * 5^e * 2^e.
    const DigitRun run = ReadDigits(s, 10);
    int e = run.zeros - run.fractionDigits;
    if (*run.rest == 'e' || *run.rest == 'E') {
        e += ReadExponent(run.rest + 1);
    } else if (*run.rest != '\0') {
        LiteralNotExact();
    }
    U128 v = run.integer;
    if (IsZero(v)) return {0, 0};
    for (int i = 0; i < e; ++i) v = TimesFive(v);
    for (int i = 0; i > e; --i) v = DividedByFive(v);
    return PackExact(v, e);
}

}  // namespace extended::detail

consteval extended::SoftExtended operator""_ext(const char* literal) {
    return extended::SoftExtended::FromBits(extended::detail::ParseLiteral(literal));
}
