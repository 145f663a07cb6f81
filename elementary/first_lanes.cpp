// The choice of the first path's lanes (first_lanes.hpp), once at start-up.

#include "elementary/first_lanes.hpp"

#include <initializer_list>

namespace elementary {

void FirstExpLanesSse2(const double* xh, const double* xl, FirstEvaluation* out, int n);
void FirstSinCosLanesSse2(const double* x, bool cosine, FirstEvaluation* out, int n);
#if defined(HOPSCOTCH_WIDE_LANES)
void FirstExpLanesAvx2(const double* xh, const double* xl, FirstEvaluation* out, int n);
void FirstExpLanesAvx512(const double* xh, const double* xl, FirstEvaluation* out, int n);
void FirstSinCosLanesAvx2(const double* x, bool cosine, FirstEvaluation* out, int n);
void FirstSinCosLanesAvx512(const double* x, bool cosine, FirstEvaluation* out, int n);
#else
// Built without the wider lanes (the Windows programs): never chosen.
void FirstExpLanesAvx2(const double* xh, const double* xl, FirstEvaluation* out, int n) {
    FirstExpLanesSse2(xh, xl, out, n);
}
void FirstExpLanesAvx512(const double* xh, const double* xl, FirstEvaluation* out, int n) {
    FirstExpLanesSse2(xh, xl, out, n);
}
void FirstSinCosLanesAvx2(const double* x, bool cosine, FirstEvaluation* out, int n) {
    FirstSinCosLanesSse2(x, cosine, out, n);
}
void FirstSinCosLanesAvx512(const double* x, bool cosine, FirstEvaluation* out, int n) {
    FirstSinCosLanesSse2(x, cosine, out, n);
}
#endif

bool CpuHasExpLanes(ExpLanes lanes) {
#if !defined(HOPSCOTCH_WIDE_LANES)
    // This check comes before __builtin_cpu_init, so a build without the wide lanes answers from
    // the enum alone.
    if (lanes != ExpLanes::Sse2Split) return false;
#endif
    __builtin_cpu_init();
    switch (lanes) {
        case ExpLanes::Avx512Fused:
            // The fused lanes need FMA as well as the vector width, because their products and
            // MulSub use fused multiply-adds.
            return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("fma") != 0;
        case ExpLanes::Avx2Fused:
            return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
        // Sse2Split runs on every x86 processor, so it is always accepted.
        default:
            return true;
    }
}

ExpLanes CpuExpLanes() {
    // The widest lanes are tried first. A processor with AVX2 and FMA but no AVX-512 gets
    // Avx2Fused.
    for (ExpLanes lanes : {ExpLanes::Avx512Fused, ExpLanes::Avx2Fused})
        if (CpuHasExpLanes(lanes)) return lanes;
    return ExpLanes::Sse2Split;
}

// This is set once during static initialization. The tests may overwrite it with any lanes that
// CpuHasExpLanes accepts.
ExpLanes gExpLanes = CpuExpLanes();

// Any value other than the two fused lanes goes to SSE2. n must be a multiple of the chosen width,
// because the block loop has no tail.
void FirstExpInLanes(ExpLanes lanes, const double* xh, const double* xl, FirstEvaluation* out, int n) {
    switch (lanes) {
        case ExpLanes::Avx512Fused: FirstExpLanesAvx512(xh, xl, out, n); return;
        case ExpLanes::Avx2Fused: FirstExpLanesAvx2(xh, xl, out, n); return;
        default: FirstExpLanesSse2(xh, xl, out, n); return;
    }
}

void FirstSinCosInLanes(ExpLanes lanes, const double* x, bool cosine, FirstEvaluation* out, int n) {
    switch (lanes) {
        case ExpLanes::Avx512Fused: FirstSinCosLanesAvx512(x, cosine, out, n); return;
        case ExpLanes::Avx2Fused: FirstSinCosLanesAvx2(x, cosine, out, n); return;
        default: FirstSinCosLanesSse2(x, cosine, out, n); return;
    }
}

}  // namespace elementary
