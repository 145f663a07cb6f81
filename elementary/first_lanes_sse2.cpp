// The first path of exp, sin and cos in two SSE2 lanes with Dekker's split products
// (first_lanes.hpp): the baseline of every x86 processor.

#include "elementary/first_lanes.hpp"

namespace elementary {
namespace {

typedef double V __attribute__((vector_size(16)));
typedef long long VI __attribute__((vector_size(16)));

struct P {
    // Veltkamp's split and Dekker's product, as SplitProduct
    // (first_double_double.hpp).
    struct Halves {
        V hi, lo;
    };
    [[gnu::always_inline]] static Halves Split(V a) {
        const V c = (V{} + 0x1.0000002p+27) * a;
        const V hi = c - (c - a);
        return {hi, a - hi};
    }
    struct Pair {
        V hi, lo;
    };
    [[gnu::always_inline]] static Pair TwoProd(V a, V b) {
        const V p = a * b;
        const Halves as = Split(a), bs = Split(b);
        return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
    }
    [[gnu::always_inline]] static V MulSub(V a, V b, V c) { return a - b * c; }
};

}  // namespace
}  // namespace elementary

#include "elementary/first_lanes_body.hpp"

namespace elementary {
void FirstExpLanesSse2(const double* xh, const double* xl, FirstEvaluation* out, int n) {
    FirstExpLanes(xh, xl, out, n);
}
void FirstSinCosLanesSse2(const double* x, bool cosine, FirstEvaluation* out, int n) {
    FirstSinCosLanes(x, cosine, out, n);
}
}  // namespace elementary
