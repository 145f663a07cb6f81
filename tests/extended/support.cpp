/*
 * Supplies the reference side of the tests: random operands aimed at every kind of extended
 * encoding, conversion between SoftExtended and MPFR at 64-bit precision, and MPFR-computed
 * expected results and flags for +, -, *, / and the conversion to double. MpfrOperation turns both
 * operands into MPFR values with ToMpfr, rounds the exact result twice (once in MPFR's default
 * exponent range, once in the extended range narrowed by ExtendedRange and then subnormalized),
 * and encodes the second back with FromMpfr. Operands draws every value from rng_, through
 * Significand and Patterned. SameValue, Show and ShowFlags compare results and print failures.
 */
#include "tests/extended/support.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace extended_test {

namespace {

using extended::Classify;
using extended::IsNaNKind;
using extended::Kind;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

Kind KindOf(SoftExtended x) { return Classify(BitsOf(x)); }

// The extended format's exponent range in MPFR's terms: the smallest
// subnormal 2^-16445 = 0.5 * 2^-16444, the largest finite below 2^16384.
struct ExtendedRange {
    // Member initializers run before the constructor body, so these hold the caller's range, which
    // the destructor puts back when the scope ends.
    mpfr_exp_t emin = mpfr_get_emin();
    mpfr_exp_t emax = mpfr_get_emax();
    ExtendedRange() {
        // MPFR's exponent counts a significand in [0.5, 1), hence -16444 for 2^-16445 and 16384
        // for values below 2^16384.
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~ExtendedRange() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

// Returns MPFR's ternary value, which is zero only when the rounded result is exact; any op other
// than the first three divides.
int Compute(Op op, mpfr_t r, const mpfr_t x, const mpfr_t y) {
    switch (op) {
        case Op::Add: return mpfr_add(r, x, y, MPFR_RNDN);
        case Op::Subtract: return mpfr_sub(r, x, y, MPFR_RNDN);
        case Op::Multiply: return mpfr_mul(r, x, y, MPFR_RNDN);
        default: return mpfr_div(r, x, y, MPFR_RNDN);
    }
}

// |x| < 2^e for a finite nonzero x.
bool BelowPowerOfTwo(const mpfr_t x, long e) {
    // mpfr_get_exp(x) = e means |x| lies in [2^(e-1), 2^e); zero and non-numbers are excluded
    // first.
    return !mpfr_zero_p(x) && mpfr_number_p(x) && mpfr_get_exp(x) <= e;
}

}  // namespace

bool SameValue(SoftExtended a, SoftExtended b) {
    // Any NaN matches any NaN whatever its sign or payload; everything else must match bit for
    // bit, so +0 and -0 differ.
    if (IsNaNKind(KindOf(a)) || IsNaNKind(KindOf(b))) return IsNaNKind(KindOf(a)) && IsNaNKind(KindOf(b));
    return SameBits(a, b);
}

std::string Show(SoftExtended x) {
    char text[48];
    // 1 prints as +0x3fff:8000000000000000.
    std::snprintf(text, sizeof text, "%s0x%04x:%016llx", (x.signExponent >> 15) != 0 ? "-" : "+",
                  x.signExponent & 0x7fffu, static_cast<unsigned long long>(x.significand));
    return text;
}

std::string ShowFlags(unsigned flags) {
    // Bit i of flags prints as kNames[i]; only the low six bits are shown, and no bits prints "-".
    static const char* const kNames[] = {"I", "D", "Z", "O", "U", "P"};
    std::string s;
    for (int i = 0; i < 6; ++i)
        if ((flags >> i) & 1) s += kNames[i];
    return s.empty() ? "-" : s;
}

std::uint64_t Operands::Significand(int exponentField) {
    // One draw in four is raw random bits, the others patterned.
    const std::uint64_t m = (rng_() & 3) == 0 ? rng_() : Patterned();
    if (exponentField != 0) return m | kIntegerBit;
    // Shifts of 1 .. 63 clear the integer bit, giving a subnormal; 64 is mapped to zero because
    // shifting a 64-bit value by 64 is undefined.
    const int shift = Uniform(1, 64);  // a subnormal, or zero
    return shift == 64 ? 0 : m >> shift;
}

std::uint64_t Operands::Patterned() {
    std::uint64_t m;
    switch (rng_() % 5) {
        case 0:  // a few ones
            m = 0;
            // Sets bits Uniform(0, 3) + 1 times; repeated positions can leave fewer ones.
            for (int i = Uniform(0, 3); i >= 0; --i) m |= std::uint64_t{1} << Uniform(0, 63);
            break;
        case 1:  // a few zeros
            m = ~std::uint64_t{0};
            for (int i = Uniform(0, 3); i >= 0; --i) m &= ~(std::uint64_t{1} << Uniform(0, 63));
            break;
        case 2: {  // one run of ones
            // len is at most 64 - lo so the run fits; len 64 happens only at lo 0 and is
            // special-cased to avoid shifting by 64.
            const int lo = Uniform(0, 63), len = Uniform(1, 64 - lo);
            m = (len == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << len) - 1)) << lo;
            break;
        }
        case 3:  // few significant bits: products and quotients end exactly
            // A shift of at least 32 leaves at most 32 significant bits, so the product of two
            // such significands fits in 64 bits.
            m = rng_() << Uniform(32, 63);
            break;
        default:  // random high part, all-ones or all-zeros tail
            // The low 24 bits are all ones or all zeros, a random part above them.
            m = (rng_() & ~((std::uint64_t{1} << 24) - 1)) | ((rng_() & 1) != 0 ? (std::uint64_t{1} << 24) - 1 : 0);
            break;
    }
    // Every pattern gets the integer bit; Significand shifts it away again for subnormals.
    return m | kIntegerBit;
}

SoftExtended Operands::WithExponent(int exponentField) {
    const std::uint16_t sign = (rng_() & 1) != 0 ? 0x8000 : 0;
    return Make(Significand(exponentField), static_cast<std::uint16_t>(sign | exponentField));
}

SoftExtended Operands::Special() {
    const std::uint16_t sign = (rng_() & 1) != 0 ? 0x8000 : 0;
    const auto s = [&](std::uint64_t m, int e) { return Make(m, static_cast<std::uint16_t>(sign | e)); };
    // Case 3 keeps bit 62 clear and the fraction nonzero, a signaling NaN; case 4 is always
    // negative.
    switch (rng_() % 12) {
        case 0: return s(0, 0);                                                         // zero
        case 1: return s(kIntegerBit, 0x7fff);                                          // infinity
        case 2: return s(0xc000000000000000u | (rng_() >> 2), 0x7fff);                  // quiet NaN
        case 3: return s(kIntegerBit | ((rng_() >> 2) | 1), 0x7fff);                    // signaling NaN
        case 4: return Make(0xc000000000000000u, 0xffff);                               // indefinite
        case 5: return s(~std::uint64_t{0}, 0x7ffe);                                    // largest
        case 6: return s(kIntegerBit, 1);                                               // smallest normal
        case 7: return s(kIntegerBit - 1, 0);                                           // largest subnormal
        case 8: return s(1, 0);                                                         // smallest subnormal
        case 9: return s(kIntegerBit, 16383);                                           // 1
        case 10: return s(Significand(0x7ffe), 0x7ffe);                                 // top binade
        default: return s(Significand(0), 0);                                           // subnormal
    }
}

SoftExtended Operands::AnyEncoding() {
    // One draw in 16 is special; of the rest, one in 16 has exponent field 0 (subnormal or zero).
    if (rng_() % 16 == 0) return Special();
    const int e = rng_() % 16 == 0 ? 0 : Uniform(1, 0x7ffe);
    return WithExponent(e);
}

SoftExtended Operands::ProgramRange() {
    // Magnitude is log-uniform over 10^-3 .. 10^3.
    const double v = std::pow(10.0, std::uniform_real_distribution<double>(-3.0, 3.0)(rng_));
    SoftExtended x = (rng_() & 1) != 0 ? -v : v;
    // A significand converted from a double has its low 11 bits zero, so random low bits make the
    // value one a double cannot hold.
    x.significand |= rng_() & 0x7ff;  // an extended value, not just a double
    return x;
}

SoftExtended Operands::NearSmallestNormal() {
    const std::uint64_t r = rng_() & 7;
    const std::uint16_t sign = (rng_() & 1) != 0 ? 0x8000 : 0;
    // Either one of the 8 largest subnormals or one of the 8 smallest normals, with a random sign.
    return (rng_() & 1) != 0 ? Make((kIntegerBit - 1) - r, sign) : Make(kIntegerBit + r, static_cast<std::uint16_t>(sign | 1));
}

SoftExtended Operands::NearOne() {
    const std::uint64_t r = rng_() & 7;
    // Up to 7 ulps above 1, or up to 7 ulps below 1 in the binade under it.
    return (rng_() & 1) != 0 ? Make(kIntegerBit + r, 16383) : Make(~std::uint64_t{0} - r, 16382);
}

void ToMpfr(SoftExtended x, mpfr_t out) {
    const bool negative = (x.signExponent >> 15) != 0;
    const int e = x.signExponent & 0x7fff;
    switch (KindOf(x)) {
        case Kind::Zero: mpfr_set_zero(out, negative ? -1 : 1); return;
        case Kind::Infinity: mpfr_set_inf(out, negative ? -1 : 1); return;
        case Kind::Normal:
        case Kind::Subnormal: break;
        default: mpfr_set_nan(out); return;
    }
    mpfr_set_uj(out, x.significand, MPFR_RNDN);
    // The value is significand * 2^(e - 16383 - 63), with field 0 scaled like field 1; 1.0 is 2^63
    // * 2^-63.
    mpfr_mul_2si(out, out, (e == 0 ? 1 : e) - 16383 - 63, MPFR_RNDN);
    if (negative) mpfr_neg(out, out, MPFR_RNDN);
}

SoftExtended FromMpfr(const mpfr_t x) {
    if (mpfr_nan_p(x)) return Make(0xc000000000000000u, 0xffff);
    const std::uint16_t sign = mpfr_signbit(x) ? 0x8000 : 0;
    if (mpfr_inf_p(x)) return Make(kIntegerBit, static_cast<std::uint16_t>(sign | 0x7fff));
    if (mpfr_zero_p(x)) return Make(0, sign);
    mpfr_t t;
    mpfr_init2(t, 64);
    mpfr_abs(t, x, MPFR_RNDN);
    const long e = mpfr_get_exp(x);  // |x| in [2^(e-1), 2^e)
    const long field = e - 1 + 16383;
    SoftExtended r;
    if (field >= 1) {
        // Scaling by 2^(64 - e) puts |x| in [2^63, 2^64), an integer because t has 64 bits.
        mpfr_mul_2si(t, t, 64 - e, MPFR_RNDN);
        r = Make(mpfr_get_uj(t, MPFR_RNDN), static_cast<std::uint16_t>(sign | field));
    } else {
        // Counts units of the smallest subnormal, 2^-16445; a subnormalized value gives an integer
        // below 2^63.
        mpfr_mul_2si(t, t, 16445, MPFR_RNDN);
        r = Make(mpfr_get_uj(t, MPFR_RNDN), sign);
    }
    mpfr_clear(t);
    return r;
}

Expected MpfrOperation(Op op, SoftExtended a, SoftExtended b) {
    const Kind ka = KindOf(a), kb = KindOf(b);
    // Unsupported encodings give the negative quiet NaN with 0xc000000000000000 and invalid.
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) return {Make(0xc000000000000000u, 0xffff), extended::FlagInvalid};
    if (IsNaNKind(ka) || IsNaNKind(kb)) {
        const bool signaling = ka == Kind::SignalingNaN || kb == Kind::SignalingNaN;
        // Only a signaling NaN raises invalid; SameValue accepts any NaN as the value.
        return {Make(0xc000000000000000u, 0xffff), signaling ? extended::FlagInvalid : 0u};
    }
    mpfr_t x, y, r, unbounded;
    mpfr_inits2(64, x, y, r, unbounded, static_cast<mpfr_ptr>(nullptr));
    ToMpfr(a, x);
    ToMpfr(b, y);
    // Rounded to 64 bits in MPFR's default, far wider exponent range, so it is the result as if
    // the exponent were unbounded.
    Compute(op, unbounded, x, y);
    unsigned flags = 0;
    int inexact;
    {
        ExtendedRange range;
        mpfr_clear_flags();
        inexact = Compute(op, r, x, y);
        // Rounds again to the precision left in the subnormal range, using the first ternary value
        // so a tie is not rounded twice.
        inexact = mpfr_subnormalize(r, inexact, MPFR_RNDN);
        if (mpfr_nanflag_p()) flags |= extended::FlagInvalid;
        if (mpfr_divby0_p()) flags |= extended::FlagDivideByZero;
        if (mpfr_overflow_p()) flags |= extended::FlagOverflow;
    }
    // Underflow is flagged only when the result is inexact and tiny after rounding: the
    // unbounded-exponent result is below 2^-16382.
    if (inexact != 0 && BelowPowerOfTwo(unbounded, -16382)) flags |= extended::FlagUnderflow;
    const Expected result{FromMpfr(r), flags};
    mpfr_clears(x, y, r, unbounded, static_cast<mpfr_ptr>(nullptr));
    return result;
}

ExpectedDouble MpfrToDouble(SoftExtended x) {
    const Kind k = KindOf(x);
    if (k == Kind::Unsupported) return {0xfff8000000000000u, extended::FlagInvalid};
    if (IsNaNKind(k)) return {0x7ff8000000000000u, k == Kind::SignalingNaN ? extended::FlagInvalid : 0u};
    mpfr_t m, rounded;
    mpfr_init2(m, 64);
    mpfr_init2(rounded, 53);
    ToMpfr(x, m);
    const double d = mpfr_get_d(m, MPFR_RNDN);
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    unsigned flags = 0;
    const bool inexact = mpfr_cmp_d(m, d) != 0;
    // Overflow: a finite value that rounded to infinity.
    if (std::isinf(d) && mpfr_number_p(m)) flags |= extended::FlagOverflow;
    // Rounded to 53 bits without the double's exponent limits, so tininess is judged after
    // rounding against 2^-1022.
    mpfr_set(rounded, m, MPFR_RNDN);
    if (inexact && BelowPowerOfTwo(rounded, -1022)) flags |= extended::FlagUnderflow;
    mpfr_clear(m);
    mpfr_clear(rounded);
    return {bits, flags};
}

SoftExtended Apply(Op op, SoftExtended a, SoftExtended b) {
    switch (op) {
        case Op::Add: return a + b;
        case Op::Subtract: return a - b;
        case Op::Multiply: return a * b;
        default: return a / b;
    }
}

const char* Name(Op op) {
    switch (op) {
        case Op::Add: return "+";
        case Op::Subtract: return "-";
        case Op::Multiply: return "*";
        default: return "/";
    }
}

}  // namespace extended_test
