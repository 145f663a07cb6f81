#pragma once

// The model's elementary-function policy on the C library's expl, sinl and
// cosl: the yardstick the benchmarks compare ours with. Benchmark-only; the
// program never uses it.

#include <cmath>

struct LibcElementary {
    static long double Exp(long double x) { return std::exp(x); }
    static long double Sin(long double x) { return std::fabs(x) >= 0x1p63L ? 0.0L : std::sin(x); }
    static long double Cos(long double x) { return std::fabs(x) >= 0x1p63L ? 0.0L : std::cos(x); }
};
