#pragma once

// The first path of exp (first_exp.hpp), sin and cos (first_sincos.hpp) on
// several arguments at once, in
// vector lanes: two doubles with SSE2 (Dekker's split products), four with
// AVX2 and FMA, eight with AVX-512 (fused products). Each lane performs the
// scalar path's operations, one for one and in the same order, so its hi,
// lo and e are the scalar path's bits, and the rounding test and its bound
// (e >= 2 E, E < 2^-78 relative, first_exp.hpp) hold lane by lane as they
// hold for one call. The ladder's entry (ExtExpEach, x87_ladder.cpp) runs
// the test on each lane's result and sends every lane it fails, and every
// argument outside the path's range, down the scalar ladder.
//
// Each width lives in a file of its own compiled for its instruction set
// (first_lanes_*.cpp); the program calls the widest its processor has,
// chosen once at start-up, as the FMA variant is (first_fma.hpp). The
// Windows programs have the SSE2 lanes alone (elementary/CMakeLists.txt).

#include "elementary/first.hpp"

namespace elementary {

enum class ExpLanes { Sse2Split, Avx2Fused, Avx512Fused };

// The widest lanes the processor runs (AVX2 and AVX-512 with FMA).
ExpLanes CpuExpLanes();
bool CpuHasExpLanes(ExpLanes lanes);

// The lanes in use where gFirstPathUsesFma is set (the SSE2 lanes where it
// is not: they compute the split variant); the tests set it to each the
// processor has. Read on every batch, never changed by the program itself.
extern ExpLanes gExpLanes;

// hi, lo and e of exp's first path for xh[k] + xl[k], k < n, in the lanes of
// `lanes`: n must be a multiple of their width (8 serves every width), and
// every argument inside the path's range (padding included: 1 + 0 serves).
void FirstExpInLanes(ExpLanes lanes, const double* xh, const double* xl, FirstEvaluation* out, int n);

// The same of sin x[k] (cosine false) or cos x[k] (first_sincos.hpp): e >=
// 2 E with E below 2^-49.05 |xs| + 2^-87.4 |s1.hi| as there; a NaN hi where
// the path hands over before evaluating. Every x[k] within 2^-32 <= |x| <
// 2^8 (1 serves as padding).
void FirstSinCosInLanes(ExpLanes lanes, const double* x, bool cosine, FirstEvaluation* out, int n);

}  // namespace elementary
