/*
 * Converts between the extended format's raw bits (a 64-bit significand with an explicit integer
 * bit, and a 15-bit biased exponent with the sign in bit 15 of signExponent) and MPFR numbers, and
 * builds test oracles on top of them. SetFromBits and BitsFromMpfr are the two conversions the
 * other routines go through. MpfrRounded evaluates exp, sin or cos at 64 bits inside the format's
 * exponent range, so that overflow and subnormal rounding match the format. NextUp, NextDown and
 * the random generators work on the bit pattern directly. RandomBetween, NearestMultipleOfPiOver4
 * and ClosestToMultiplesOfPiOver2 compute at higher precision and round to 64 bits before
 * converting.
 */
#include "tests/elementary/mpfr_bits_oracle.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace elementary_test::bits {

namespace {

// The members read MPFR's current global exponent range before the constructor body narrows it,
// and the destructor restores that range, so the narrowing lasts only for the enclosing scope.
struct ExtRange {
    mpfr_exp_t emin = mpfr_get_emin();
    mpfr_exp_t emax = mpfr_get_emax();
    ExtRange() {
        mpfr_set_emin(elementary_test::kExtEmin);
        mpfr_set_emax(elementary_test::kExtEmax);
    }
    ~ExtRange() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

// Builds z in two 32-bit halves, so all 64 bits survive where unsigned long is 32 bits wide; for
// example, v = 2^40 + 5 becomes 256 * 2^32 + 5.
void SetU64(mpz_t z, uint64_t v) {
    mpz_set_ui(z, static_cast<unsigned long>(v >> 32));
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(v & 0xffffffffu));
}

// Inverse of SetU64 for 0 <= z < 2^64: the floor quotient by 2^32 gives the high half and the
// remainder gives the low half; bits of z above 2^64 do not reach the result.
uint64_t GetU64(const mpz_t z) {
    mpz_t t;
    mpz_init(t);
    mpz_fdiv_q_2exp(t, z, 32);
    const uint64_t hi = mpz_get_ui(t);
    mpz_fdiv_r_2exp(t, z, 32);
    const uint64_t lo = mpz_get_ui(t);
    mpz_clear(t);
    return (hi << 32) | lo;
}

// Any Fn other than Exp and Sin takes the cos branch; the return value is MPFR's ternary value.
int Apply(Fn fn, mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) {
    switch (fn) {
        case Fn::Exp: return mpfr_exp(y, x, rnd);
        case Fn::Sin: return mpfr_sin(y, x, rnd);
        default: return mpfr_cos(y, x, rnd);
    }
}

}  // namespace

void SetFromBits(mpfr_t out, Bits x) {
    // Field 0 (zero or subnormal) shares the scale of field 1, because the integer bit is stored
    // explicitly.
    const int biased = x.signExponent & 0x7fff;
    mpz_t z;
    mpz_init(z);
    SetU64(z, x.significand);
    if (x.signExponent & 0x8000) mpz_neg(z, z);
    // The value is significand * 2^(biased - kBias - 63); for example, significand 2^63 with
    // biased = kBias gives 1.
    mpfr_set_z_2exp(out, z, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
    // An integer zero has no sign, so negative zero is restored afterwards.
    if (x.significand == 0 && (x.signExponent & 0x8000)) mpfr_neg(out, out, MPFR_RNDN);  // -0
    mpz_clear(z);
}

Bits BitsFromMpfr(const mpfr_t v) {
    const uint16_t sign = mpfr_signbit(v) ? 0x8000 : 0;
    if (mpfr_zero_p(v)) return {0, sign};
    mpz_t z;
    mpz_init(z);
    // The size of z depends on v's precision, so it is normalised below.
    mpfr_exp_t e = mpfr_get_z_2exp(z, v);
    mpz_abs(z, z);
    // Normalize to 64 bits: v = z 2^e.
    const long bits = static_cast<long>(mpz_sizeinbase(z, 2));
    // For example, v = 3 gives z = 3 and e = 0 with bits = 2; z becomes 3 * 2^62, e becomes -62,
    // and biased becomes kBias + 1.
    if (bits < 64) {
        mpz_mul_2exp(z, z, static_cast<unsigned long>(64 - bits));
        e -= 64 - bits;
    } else if (bits > 64) {
        mpz_fdiv_q_2exp(z, z, static_cast<unsigned long>(bits - 64));  // exact: v has 64 bits
        e += bits - 64;
    }
    long biased = static_cast<long>(e) + 63 + kBias;
    if (biased <= 0) {  // subnormal: significand z 2^(biased - 1), exact
        mpz_fdiv_q_2exp(z, z, static_cast<unsigned long>(1 - biased));
        biased = 0;
    }
    // The sign bit is ORed into the biased exponent field.
    const Bits b = {GetU64(z), static_cast<uint16_t>(biased | sign)};
    mpz_clear(z);
    return b;
}

Bits MpfrRounded(Fn fn, Bits x) {
    ExtRange range;
    mpfr_t mx, my;
    mpfr_init2(mx, 64);
    mpfr_init2(my, 64);
    SetFromBits(mx, x);
    // Evaluates at 64 bits with round-to-nearest. mpfr_subnormalize then re-rounds results below
    // the normal range to the bits they keep, and uses the first ternary value to avoid double
    // rounding.
    int inex = Apply(fn, my, mx, MPFR_RNDN);
    inex = mpfr_subnormalize(my, inex, MPFR_RNDN);
    (void)inex;
    Bits r;
    // Infinity is written as the integer bit alone with the all-ones exponent and a positive sign,
    // because BitsFromMpfr handles finite values.
    if (mpfr_inf_p(my))
        r = {uint64_t{1} << 63, 0x7fff};
    else
        r = BitsFromMpfr(my);
    mpfr_clear(mx);
    mpfr_clear(my);
    return r;
}

void SetScaled(mpfr_t out, extended::U128 value, int scale) {
    mpz_t z, t;
    mpz_init(z);
    mpz_init(t);
    SetU64(z, value.hi);
    mpz_mul_2exp(z, z, 64);
    SetU64(t, value.lo);
    mpz_add(z, z, t);
    // Setting the precision discards out's previous value; 400 bits hold all 128 bits, so the
    // result is exact.
    mpfr_set_prec(out, 400);
    mpfr_set_z_2exp(out, z, -scale, MPFR_RNDN);
    mpz_clear(z);
    mpz_clear(t);
}

std::string Text(Bits x) {
    mpfr_t v;
    mpfr_init2(v, 64);
    char buf[128];
    // NaN and infinity encodings print only their raw bits, because SetFromBits takes finite
    // values.
    if ((x.signExponent & 0x7fff) == 0x7fff) {
        std::snprintf(buf, sizeof buf, "{0x%016llx, 0x%04x}", static_cast<unsigned long long>(x.significand),
                      x.signExponent);
    } else {
        SetFromBits(v, x);
        mpfr_snprintf(buf, sizeof buf, "{0x%016llx, 0x%04x} = %Ra", static_cast<unsigned long long>(x.significand),
                      x.signExponent, v);
    }
    mpfr_clear(v);
    return buf;
}

Bits NextUp(Bits x) {
    const bool negative = (x.signExponent & 0x8000) != 0;
    if (x.significand == 0) return {1, 0};  // +-0 -> smallest subnormal
    const int biased = x.signExponent & 0x7fff;
    if (!negative) {
        // An all-ones significand ends its binade, so the next number is 2^63 one exponent higher;
        // from the largest finite number this gives the infinity encoding.
        if (x.significand == ~uint64_t{0}) return {uint64_t{1} << 63, static_cast<uint16_t>(biased + 1)};
        const uint64_t s = x.significand + 1;
        // A subnormal whose increment sets bit 63 becomes the smallest normal; for example,
        // 0x7fffffffffffffff plus 1 gives 2^63 with field 1.
        return {s, static_cast<uint16_t>(biased == 0 && (s >> 63) ? 1 : biased)};
    }
    // Magnitude down.
    if (biased > 1 && x.significand == (uint64_t{1} << 63))
        return {~uint64_t{0}, static_cast<uint16_t>((biased - 1) | 0x8000)};
    // From the smallest normal, 2^63 - 1 clears the field to 0; from the smallest negative
    // subnormal, the result is -0.
    const uint64_t s = x.significand - 1;
    return {s, static_cast<uint16_t>(((biased == 1 && !(s >> 63)) ? 0 : biased) | 0x8000)};
}

// From +0 or -0 this gives the smallest negative subnormal.
Bits NextDown(Bits x) { return Negated(NextUp(Negated(x))); }

Bits RandomNormal(std::mt19937_64& rng, int minExp, int maxExp, bool positive) {
    // Forcing bit 63 makes the encoding canonical for a normal; the other 63 bits are uniform.
    const uint64_t significand = rng() | (uint64_t{1} << 63);
    // Needs maxExp >= minExp.
    const int e = minExp + static_cast<int>(rng() % static_cast<uint64_t>(maxExp - minExp + 1));
    const uint16_t sign = (!positive && (rng() & 1)) ? 0x8000 : 0;
    return {significand, static_cast<uint16_t>(sign | (e + kBias))};
}

Bits RandomSubnormal(std::mt19937_64& rng) {
    // A shift of 1 to 63 keeps bit 63 clear, so the exponent field is 0, and the OR with 1
    // excludes zero; short significands are as likely as long ones.
    const uint64_t significand = (rng() >> (1 + rng() % 63)) | 1;
    return {significand, static_cast<uint16_t>((rng() & 1) ? 0x8000 : 0)};
}

bool NotAbove(Bits x, Bits y) {
    mpfr_t a, b;
    mpfr_init2(a, 64);
    mpfr_init2(b, 64);
    SetFromBits(a, x);
    SetFromBits(b, y);
    // Comparing in MPFR makes -0 equal to +0.
    const bool r = mpfr_lessequal_p(a, b) != 0;
    mpfr_clear(a);
    mpfr_clear(b);
    return r;
}

Bits RandomBetween(std::mt19937_64& rng, Bits lo, Bits hi) {
    mpfr_t a, b, u;
    mpfr_inits2(200, a, b, u, static_cast<mpfr_ptr>(nullptr));
    SetFromBits(a, lo);
    SetFromBits(b, hi);
    mpfr_sub(b, b, a, MPFR_RNDN);
    mpfr_set_ui(u, static_cast<unsigned long>(rng() >> 11), MPFR_RNDN);  // 53 random bits
    // u is the top 53 bits of one draw divided by 2^53, which lies in [0, 1).
    mpfr_mul_2si(u, u, -53, MPFR_RNDN);
    mpfr_mul(b, b, u, MPFR_RNDN);
    mpfr_add(a, a, b, MPFR_RNDN);
    // BitsFromMpfr takes at most 64 significant bits.
    mpfr_prec_round(a, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(a);
    mpfr_clears(a, b, u, static_cast<mpfr_ptr>(nullptr));
    return x;
}

Bits NearestMultipleOfPiOver4(uint64_t k) {
    mpfr_t v, pi;
    mpfr_init2(v, 400);
    mpfr_init2(pi, 400);
    mpfr_const_pi(pi, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    SetU64(z, k);
    // k enters through mpz, so all 64 bits count; the division by 4 only shifts the exponent.
    mpfr_mul_z(v, pi, z, MPFR_RNDN);
    mpfr_div_2ui(v, v, 2, MPFR_RNDN);
    mpfr_prec_round(v, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(v);
    mpz_clear(z);
    mpfr_clear(v);
    mpfr_clear(pi);
    return x;
}

std::vector<NearMultiple> ClosestToMultiplesOfPiOver2() {
    // x = m 2^E (1 <= m < 2^64) and x 2/pi = m (2^E 2/pi): |x - k pi/2| =
    // pi/2 |m b - k'| for b = 2^E 2/pi modulo 1, b to kP bits (N / 2^kP,
    // truncated by less than 2^-kP). Over 1 <= m < 2^64 the smallest |m b - k'|
    // is at the largest denominator of a convergent of b below 2^64 (best
    // approximations); multiples of the smaller ones fill the binades.
    constexpr int kTopE = 16383 - 63;  // the largest finite number is below 2^64 2^kTopE
    constexpr int kP = 400;
    mpfr_t v;
    // The precision covers every integer bit of 2/pi * 2^(kTopE + kP), with 128 bits to spare.
    mpfr_init2(v, kTopE + kP + 128);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    mpfr_mul_2si(v, v, kTopE + kP, MPFR_RNDN);
    mpz_t t, n, num, den, a, rem, p0, p1, q0, q1, tmp, m, d, one, limit, half;
    mpz_inits(t, n, num, den, a, rem, p0, p1, q0, q1, tmp, m, d, one, limit, half, nullptr);
    mpfr_get_z(t, v, MPFR_RNDD);  // floor(2/pi 2^(kTopE + kP))
    mpz_ui_pow_ui(one, 2, kP);
    mpz_ui_pow_ui(limit, 2, 64);
    mpz_ui_pow_ui(half, 2, 63);
    mpfr_const_pi(v, MPFR_RNDN);
    // log2(pi/2) converts a distance in units of pi/2 into log2 |x - k pi/2|.
    const double log2PiOver2 = std::log2(mpfr_get_d(v, MPFR_RNDN) / 2);

    // Slot top + 64 holds the leading-bit exponent top, from -64 to 16383; 1e9 marks an empty
    // slot.
    std::vector<NearMultiple> best(16384 + 64, NearMultiple{{0, 0}, 1e9});
    auto consider = [&](const mpz_t mm, int e) {
        // Skip x below 1, whose nearest multiple of pi/2 may be 0.
        const int length = static_cast<int>(mpz_sizeinbase(mm, 2));
        if (length + e <= 0) return;
        mpz_mul(d, mm, n);
        mpz_fdiv_r_2exp(d, d, kP);
        mpz_sub(tmp, one, d);
        if (mpz_cmp(tmp, d) < 0) mpz_swap(tmp, d);  // d = distance to the nearest integer, at 2^-kP
        // Zero has no logarithm.
        if (mpz_sgn(d) == 0) return;
        const long dl = static_cast<long>(mpz_sizeinbase(d, 2));
        // For example, with dl = 300 the top 53 bits go through log2, 247 is added back, and kP is
        // subtracted to rescale from units of 2^-kP.
        mpz_fdiv_q_2exp(tmp, d, dl > 53 ? dl - 53 : 0);
        const double log2Distance =
            std::log2(mpz_get_d(tmp)) + (dl > 53 ? dl - 53 : 0) - kP + log2PiOver2;
        // Left-aligns m so that bit 63 is its leading bit.
        const uint64_t significand = GetU64(mm) << (64 - length);
        const int top = e + length - 1;  // exponent of x's leading bit
        NearMultiple& slot = best[top + 64];
        if (log2Distance < slot.log2Distance)
            slot = {{significand, static_cast<uint16_t>(top + kBias)}, log2Distance};
    };
    // x = m 2^e >= 1 with m < 2^64 needs e >= -64.
    for (int e = -64; e <= kTopE; ++e) {
        // b = N / 2^kP = floor(2/pi 2^(e + kP)) modulo 2^kP, over 2^kP.
        mpz_fdiv_q_2exp(n, t, kTopE - e);
        mpz_fdiv_r_2exp(n, n, kP);
        mpz_set(num, n);
        mpz_set(den, one);
        mpz_set_ui(p0, 0), mpz_set_ui(p1, 1);  // p_{-2}, p_{-1}
        mpz_set_ui(q0, 1), mpz_set_ui(q1, 0);  // q_{-2}, q_{-1}
        // Euclid on num/den yields b's partial quotients a; only the denominators q reach
        // consider.
        while (mpz_sgn(den) != 0) {
            mpz_fdiv_qr(a, rem, num, den);
            mpz_addmul(p0, a, p1), mpz_swap(p0, p1);  // p_k = a p_{k-1} + p_{k-2}
            mpz_addmul(q0, a, q1), mpz_swap(q0, q1);
            // Convergent denominators never decrease, so the first one at or above 2^64 ends this
            // e.
            if (mpz_cmp(q1, limit) >= 0) break;
            mpz_swap(num, den);
            mpz_swap(den, rem);
            if (mpz_sgn(q1) == 0) continue;
            consider(q1, e);
            // The multiples of q that lie in the binade [2^63, 2^64).
            if (mpz_cmp(q1, half) < 0) {
                // tmp = ceil(2^63 / q); for q = 3, 3 * tmp is the first multiple at or above 2^63,
                // and the next multiple is tried as well.
                mpz_cdiv_q(tmp, half, q1);
                for (int step = 0; step < 2; ++step) {
                    mpz_mul(m, tmp, q1);
                    if (mpz_cmp(m, limit) < 0) consider(m, e);
                    mpz_add_ui(tmp, tmp, 1);
                }
            }
        }
    }
    mpz_clears(t, n, num, den, a, rem, p0, p1, q0, q1, tmp, m, d, one, limit, half, nullptr);
    mpfr_clear(v);
    std::vector<NearMultiple> out;
    // Drops the slots that were never filled.
    for (const NearMultiple& c : best)
        if (c.log2Distance < 1e8) out.push_back(c);
    return out;
}

}  // namespace elementary_test::bits
