#include "tests/elementary/mpfr_bits_oracle.hpp"

#include <gmp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace elementary_test::bits {

namespace {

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

void SetU64(mpz_t z, uint64_t v) {
    mpz_set_ui(z, static_cast<unsigned long>(v >> 32));
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(v & 0xffffffffu));
}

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

int Apply(Fn fn, mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) {
    switch (fn) {
        case Fn::Exp: return mpfr_exp(y, x, rnd);
        case Fn::Sin: return mpfr_sin(y, x, rnd);
        default: return mpfr_cos(y, x, rnd);
    }
}

}  // namespace

void SetFromBits(mpfr_t out, Bits x) {
    const int biased = x.signExponent & 0x7fff;
    mpz_t z;
    mpz_init(z);
    SetU64(z, x.significand);
    if (x.signExponent & 0x8000) mpz_neg(z, z);
    mpfr_set_z_2exp(out, z, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
    if (x.significand == 0 && (x.signExponent & 0x8000)) mpfr_neg(out, out, MPFR_RNDN);  // -0
    mpz_clear(z);
}

Bits BitsFromMpfr(const mpfr_t v) {
    const uint16_t sign = mpfr_signbit(v) ? 0x8000 : 0;
    if (mpfr_zero_p(v)) return {0, sign};
    mpz_t z;
    mpz_init(z);
    mpfr_exp_t e = mpfr_get_z_2exp(z, v);
    mpz_abs(z, z);
    // Normalize to 64 bits: v = z 2^e.
    const long bits = static_cast<long>(mpz_sizeinbase(z, 2));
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
    const Bits b = {GetU64(z), static_cast<uint16_t>(biased | sign)};
    mpz_clear(z);
    return b;
}

Bits MpfrRounded(Fn fn, Bits x) {
    if (fn != Fn::Exp && (x.signExponent & 0x7fff) >= kBias + 63) return {0, 0};
    ExtRange range;
    mpfr_t mx, my;
    mpfr_init2(mx, 64);
    mpfr_init2(my, 64);
    SetFromBits(mx, x);
    int inex = Apply(fn, my, mx, MPFR_RNDN);
    inex = mpfr_subnormalize(my, inex, MPFR_RNDN);
    (void)inex;
    Bits r;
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
    mpfr_set_prec(out, 400);
    mpfr_set_z_2exp(out, z, -scale, MPFR_RNDN);
    mpz_clear(z);
    mpz_clear(t);
}

std::string Text(Bits x) {
    mpfr_t v;
    mpfr_init2(v, 64);
    char buf[128];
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
        if (x.significand == ~uint64_t{0}) return {uint64_t{1} << 63, static_cast<uint16_t>(biased + 1)};
        const uint64_t s = x.significand + 1;
        return {s, static_cast<uint16_t>(biased == 0 && (s >> 63) ? 1 : biased)};
    }
    // Magnitude down.
    if (biased > 1 && x.significand == (uint64_t{1} << 63))
        return {~uint64_t{0}, static_cast<uint16_t>((biased - 1) | 0x8000)};
    const uint64_t s = x.significand - 1;
    return {s, static_cast<uint16_t>(((biased == 1 && !(s >> 63)) ? 0 : biased) | 0x8000)};
}

Bits NextDown(Bits x) { return Negated(NextUp(Negated(x))); }

Bits RandomNormal(std::mt19937_64& rng, int minExp, int maxExp, bool positive) {
    const uint64_t significand = rng() | (uint64_t{1} << 63);
    const int e = minExp + static_cast<int>(rng() % static_cast<uint64_t>(maxExp - minExp + 1));
    const uint16_t sign = (!positive && (rng() & 1)) ? 0x8000 : 0;
    return {significand, static_cast<uint16_t>(sign | (e + kBias))};
}

Bits RandomSubnormal(std::mt19937_64& rng) {
    const uint64_t significand = (rng() >> (1 + rng() % 63)) | 1;
    return {significand, static_cast<uint16_t>((rng() & 1) ? 0x8000 : 0)};
}

bool NotAbove(Bits x, Bits y) {
    mpfr_t a, b;
    mpfr_init2(a, 64);
    mpfr_init2(b, 64);
    SetFromBits(a, x);
    SetFromBits(b, y);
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
    mpfr_mul_2si(u, u, -53, MPFR_RNDN);
    mpfr_mul(b, b, u, MPFR_RNDN);
    mpfr_add(a, a, b, MPFR_RNDN);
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
    mpfr_mul_z(v, pi, z, MPFR_RNDN);
    mpfr_div_2ui(v, v, 2, MPFR_RNDN);
    mpfr_prec_round(v, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(v);
    mpz_clear(z);
    mpfr_clear(v);
    mpfr_clear(pi);
    return x;
}

std::vector<Bits> ClosestToMultiplesOfPiOver2(double* smallestLog2) {
    // For x = m 2^(e-63), |x - k pi/2| is small where m/k is a convergent
    // (or a multiple of one) of the continued fraction of C = pi/2 2^(63-e).
    std::vector<Bits> out;
    mpfr_t c, y, t, best;
    mpfr_inits2(3000, c, y, t, best, static_cast<mpfr_ptr>(nullptr));
    mpz_t a, p0, p1, q0, q1, tmp, m, lo, hi;
    mpz_inits(a, p0, p1, q0, q1, tmp, m, lo, hi, nullptr);
    mpz_ui_pow_ui(lo, 2, 63);
    mpz_ui_pow_ui(hi, 2, 64);
    double smallest = 0;
    for (int e = -1; e <= 62; ++e) {
        mpfr_const_pi(c, MPFR_RNDN);
        mpfr_mul_2si(c, c, 62 - e, MPFR_RNDN);  // pi/2 * 2^(63-e)
        mpfr_set(y, c, MPFR_RNDN);
        mpfr_get_z(a, y, MPFR_RNDD);
        mpz_set_ui(p0, 1), mpz_set_ui(q0, 0);
        mpz_set(p1, a), mpz_set_ui(q1, 1);
        for (int n = 0; n < 200 && mpz_cmp(p1, hi) < 0; ++n) {
            mpz_cdiv_q(tmp, lo, p1);
            for (int step = 0; step < 2; ++step) {
                mpz_mul(m, tmp, p1);
                if (mpz_cmp(m, hi) < 0) {
                    out.push_back({GetU64(m), static_cast<uint16_t>(e + kBias)});
                    mpz_mul(m, m, q1);
                    mpz_divexact(m, m, p1);
                    mpfr_mul_z(best, c, m, MPFR_RNDN);
                    mpz_mul(m, tmp, p1);
                    mpfr_sub_z(best, best, m, MPFR_RNDN);
                    if (!mpfr_zero_p(best)) {
                        mpfr_abs(best, best, MPFR_RNDN);
                        mpfr_log2(best, best, MPFR_RNDN);
                        smallest = std::min(smallest, mpfr_get_d(best, MPFR_RNDN) + (e - 63));
                    }
                }
                mpz_add_ui(tmp, tmp, 1);
            }
            mpfr_frac(t, y, MPFR_RNDN);
            if (mpfr_zero_p(t)) break;
            mpfr_ui_div(y, 1, t, MPFR_RNDN);
            mpfr_get_z(a, y, MPFR_RNDD);
            mpz_addmul(p0, a, p1), mpz_swap(p0, p1);  // p_{n+1} = a p_n + p_{n-1}
            mpz_addmul(q0, a, q1), mpz_swap(q0, q1);
        }
    }
    mpz_clears(a, p0, p1, q0, q1, tmp, m, lo, hi, nullptr);
    mpfr_clears(c, y, t, best, static_cast<mpfr_ptr>(nullptr));
    *smallestLog2 = smallest;
    return out;
}

}  // namespace elementary_test::bits
