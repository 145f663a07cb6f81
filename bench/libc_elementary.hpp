#pragma once

// The model's elementary-function policy on the C library's expl, sinl and
// cosl: the yardstick the benchmarks compare ours with. Benchmark-only; the
// program never uses it. The calls go to bench/libc_elementary.cpp, so that
// each one is made, as each call of ours is.

long double LibcExpl(long double x);
long double LibcSinl(long double x);
long double LibcCosl(long double x);

struct LibcElementary {
    static long double Exp(long double x) { return LibcExpl(x); }
    static long double Sin(long double x) { return LibcSinl(x); }
    static long double Cos(long double x) { return LibcCosl(x); }
};
