#pragma once

// MPFR as the oracle: exp, sin and cos correctly rounded to nearest in the
// extended format (64-bit significand, subnormals emulated with the format's
// exponent range), and the same evaluated at high precision for measuring
// errors. Test-only code.

#include <mpfr.h>

namespace elementary_test {

// MPFR's exponent range of the extended format: the smallest subnormal is
// 2^-16445 = 0.5 * 2^-16444, the largest finite just below 2^16384.
inline constexpr mpfr_exp_t kExtEmin = -16444;
inline constexpr mpfr_exp_t kExtEmax = 16384;

enum class Fn { Exp, Sin, Cos };

// Correctly rounded fn(x) in the extended format.
long double MpfrRounded(Fn fn, long double x);

// fn(x) to 400 bits, as an MPFR number (caller initialises `out`).
void MpfrPrecise(Fn fn, long double x, mpfr_t out);

// |approx - exact| / |exact|, approx = (hi + lo) * 2^scale, as log2 (or
// -1000 if exact).
double Log2RelativeError(Fn fn, long double x, long double hi, long double lo, int scale);

// The model's elementary-function policy on MPFR.
struct MpfrElementary {
    static long double Exp(long double x) { return MpfrRounded(Fn::Exp, x); }
    static long double Sin(long double x) { return MpfrRounded(Fn::Sin, x); }
    static long double Cos(long double x) { return MpfrRounded(Fn::Cos, x); }
};

}  // namespace elementary_test
