/*
 * Computes MPFR reference values for exp, sin and cos on long double arguments. MpfrRounded rounds
 * once to the extended format inside its exponent range and re-rounds subnormals. MpfrPrecise
 * works at 400 bits, and Log2RelativeError uses it to measure how far a scaled hi + lo pair is
 * from the true value.
 */
#include "tests/elementary/mpfr_oracle.hpp"

#include <cmath>

namespace elementary_test {

namespace {

// The members read the current range before the constructor body narrows it; the destructor
// restores it.
struct ExtRange {
    mpfr_exp_t emin = mpfr_get_emin();
    mpfr_exp_t emax = mpfr_get_emax();
    ExtRange() {
        mpfr_set_emin(kExtEmin);
        mpfr_set_emax(kExtEmax);
    }
    ~ExtRange() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

int Apply(Fn fn, mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) {
    switch (fn) {
        case Fn::Exp: return mpfr_exp(y, x, rnd);
        case Fn::Sin: return mpfr_sin(y, x, rnd);
        default: return mpfr_cos(y, x, rnd);
    }
}

}  // namespace

long double MpfrRounded(Fn fn, long double x) {
    ExtRange range;
    mpfr_t mx, my;
    mpfr_init2(mx, 64);
    mpfr_init2(my, 64);
    // Exact where long double has at most 64 significand bits.
    mpfr_set_ld(mx, x, MPFR_RNDN);
    int inex = Apply(fn, my, mx, MPFR_RNDN);
    inex = mpfr_subnormalize(my, inex, MPFR_RNDN);
    (void)inex;
    const long double r = mpfr_get_ld(my, MPFR_RNDN);
    mpfr_clear(mx);
    mpfr_clear(my);
    return r;
}

void MpfrPrecise(Fn fn, long double x, mpfr_t out) {
    mpfr_t mx;
    mpfr_init2(mx, 64);
    mpfr_set_ld(mx, x, MPFR_RNDN);
    // Resetting the precision discards out's earlier value; the ternary result is dropped.
    mpfr_set_prec(out, 400);
    Apply(fn, out, mx, MPFR_RNDN);
    mpfr_clear(mx);
}

double Log2RelativeError(Fn fn, long double x, long double hi, long double lo, int scale) {
    mpfr_t exact, approx, t;
    mpfr_init2(exact, 400);
    mpfr_init2(approx, 400);
    mpfr_init2(t, 400);
    MpfrPrecise(fn, x, exact);
    mpfr_set_ld(approx, hi, MPFR_RNDN);
    mpfr_set_ld(t, lo, MPFR_RNDN);
    // hi and lo are added at 400 bits, so lo's bits below hi's precision still count.
    mpfr_add(approx, approx, t, MPFR_RNDN);
    mpfr_mul_2si(approx, approx, scale, MPFR_RNDN);
    mpfr_sub(t, approx, exact, MPFR_RNDN);
    double result = -1000.0;
    if (!mpfr_zero_p(t)) {
        mpfr_div(t, t, exact, MPFR_RNDN);
        mpfr_abs(t, t, MPFR_RNDN);
        mpfr_log2(t, t, MPFR_RNDN);
        result = mpfr_get_d(t, MPFR_RNDN);
    }
    mpfr_clear(exact);
    mpfr_clear(approx);
    mpfr_clear(t);
    return result;
}

}  // namespace elementary_test
