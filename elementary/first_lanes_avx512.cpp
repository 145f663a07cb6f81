// The first path of exp, sin and cos in 8 lanes of AVX-512 with fused multiply-adds
// (first_lanes.hpp). This file alone is compiled for that instruction set
// (elementary/CMakeLists.txt); the program calls it only where the processor
// has it.

#include <immintrin.h>

#include "elementary/first_lanes.hpp"

namespace elementary {
namespace {

typedef double V __attribute__((vector_size(64)));
typedef long long VI __attribute__((vector_size(64)));

struct P {
    struct Pair {
        V hi, lo;
    };
    [[gnu::always_inline]] static V Fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    // As FusedProduct (first_double_double.hpp).
    [[gnu::always_inline]] static Pair TwoProd(V a, V b) {
        const V p = a * b;
        return {p, Fma(a, b, -p)};
    }
    [[gnu::always_inline]] static V MulSub(V a, V b, V c) { return Fma(-b, c, a); }
};

}  // namespace
}  // namespace elementary

#include "elementary/first_lanes_body.hpp"

namespace elementary {
void FirstExpLanesAvx512(const double* xh, const double* xl, FirstEvaluation* out, int n) {
    FirstExpLanes(xh, xl, out, n);
}
void FirstSinCosLanesAvx512(const double* x, bool cosine, FirstEvaluation* out, int n) {
    FirstSinCosLanes(x, cosine, out, n);
}
}  // namespace elementary
