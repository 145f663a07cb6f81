#pragma once

// The lane code of the first path of exp, sin and cos (first_lanes.hpp), included once
// by each width's file (first_lanes_sse2.cpp, _avx2.cpp, _avx512.cpp), which
// is compiled for that instruction set and defines, before including it:
//
//   V     a GCC vector of W doubles;  VI  the same of 64-bit integers;
//   P     the products: TwoProd(a, b) -> {p, e} with p + e = a b exactly,
//         MulSub(a, b, c) = a - b c rounded once where b c is exact.
//
// Everything here has internal linkage: no function compiled for a wider
// instruction set can stand in for another file's copy.
//
// The operations are first_exp.hpp's, in its order; see there for every
// bound. Per lane: k = nearest integer to RN(xh 256/ln2); r = rh + rl by
// three pieces of ln2/256; T 2^m from the table; exp(r) to degree 7; the sum
// hi + lo and e = 2 kFirstExpError (1 + 2^-8) th.

#include "elementary/first.hpp"
#include "elementary/first_tables.hpp"

namespace elementary {
namespace {

struct LanePair {
    V hi, lo;
};

[[gnu::always_inline]] inline LanePair FastTwoSumLanes(V a, V b) {
    const V s = a + b;
    return {s, b - (s - a)};
}

[[gnu::always_inline]] inline LanePair TwoSumLanes(V a, V b) {
    const V s = a + b;
    const V bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

constexpr int kLaneWidth = static_cast<int>(sizeof(V) / sizeof(double));

[[gnu::always_inline]] inline V Broadcast(double d) {
    V v;
    for (int l = 0; l < kLaneWidth; ++l) v[l] = d;
    return v;
}

[[gnu::always_inline]] inline void FirstExpLanesBlock(const double* xhIn, const double* xlIn, FirstEvaluation* out) {
    V xh, xl;
    __builtin_memcpy(&xh, xhIn, sizeof xh);
    __builtin_memcpy(&xl, xlIn, sizeof xl);
    const V shifter = Broadcast(0x1.8p+52);

    // k and kd (NearestIntegerD): the shifter's sum holds k in its low bits.
    const V shifted = xh * Broadcast(kFirstExpReduction.invLn2Over256) + shifter;
    const VI k = __builtin_bit_cast(VI, shifted) - static_cast<long long>(0x4338000000000000ull);
    const V kd = shifted - shifter;

    const V a1 = P::MulSub(xh, kd, Broadcast(kFirstExpReduction.c1));
    const V u = P::MulSub(xl, kd, Broadcast(kFirstExpReduction.c2));
    const LanePair s = TwoSumLanes(a1, u);
    const V rh = s.hi;
    const V rl = s.lo - kd * Broadcast(kFirstExpReduction.c3);

    // T 2^m: the table's entry by lane, 2^m built from its bits.
    V tHi, tLo;
    for (int l = 0; l < kLaneWidth; ++l) {
        const DoubleDouble& t = kFirstExpTable[k[l] & 255];
        tHi[l] = t.hi;
        tLo[l] = t.lo;
    }
    const VI twoToMBits = ((k >> 8) + 1023) << 52;
    const V p2m = __builtin_bit_cast(V, twoToMBits);
    const V th = tHi * p2m;
    const V tl = tLo * p2m;

    const auto z = P::TwoProd(rh, rh);
    const V zh = z.hi;
    const double* g = kInvFactorialD;
    const V poly = (Broadcast(g[3]) + rh * Broadcast(g[4])) +
                   zh * ((Broadcast(g[5]) + rh * Broadcast(g[6])) + zh * Broadcast(g[7]));
    const V thc = (th * (zh * rh)) * poly;
    const V half = Broadcast(0.5);
    const V small = rl + (rh * rl + half * z.lo);

    const auto p1 = P::TwoProd(th, rh);
    const auto p2 = P::TwoProd(th, half * zh);
    const LanePair s1 = FastTwoSumLanes(th, p1.hi);
    const LanePair s2 = FastTwoSumLanes(s1.hi, p2.hi);
    const V lo = (((s1.lo + s2.lo) + (p1.lo + p2.lo)) + (th * small + (tl + tl * (rh + half * zh)))) + thc;
    const V err = th * Broadcast(2 * kFirstExpError * (1 + 0x1p-8));
    for (int l = 0; l < kLaneWidth; ++l) out[l] = {s2.hi[l], lo[l], err[l]};
}

[[gnu::always_inline]] inline V AbsLanes(V v) {
    return __builtin_bit_cast(V, __builtin_bit_cast(VI, v) & static_cast<long long>(0x7fffffffffffffffull));
}

// sin x (cosine false) or cos x: first_sincos.hpp's operations. The table's
// choice, the change of r's sign and of the result's are per lane (a
// negation is a product by -1, exact and of the same bits); a lane whose
// path hands over before evaluating (j = 0, sine, |rh| < 2^-16) gets a NaN
// hi, as the scalar path's.
[[gnu::always_inline]] inline void FirstSinCosLanesBlock(const double* xIn, bool cosine, FirstEvaluation* out) {
    V x;
    __builtin_memcpy(&x, xIn, sizeof x);
    const V shifter = Broadcast(0x1.8p+52);
    const V shifted = x * Broadcast(kFirstSinCosReduction.inversePiOver1024) + shifter;
    const VI k = __builtin_bit_cast(VI, shifted) - static_cast<long long>(0x4338000000000000ull);
    const V kd = shifted - shifter;

    const V a1 = P::MulSub(x, kd, Broadcast(kFirstSinCosReduction.p1));
    const LanePair s = TwoSumLanes(a1, -(kd * Broadcast(kFirstSinCosReduction.p2)));
    V rh = s.hi;
    V rl = s.lo - kd * Broadcast(kFirstSinCosReduction.p3);

    V mHi, mLo, xHi, xLo, rSign, resultSign;
    bool handOver[kLaneWidth];
    for (int l = 0; l < kLaneWidth; ++l) {
        const int j = static_cast<int>(k[l] & 511);
        const int sel = static_cast<int>((k[l] >> 9) & 3) + (cosine ? 1 : 0);
        const bool useCos = (sel & 1) != 0;
        const double* t = kFirstSinCosTable[j].v;
        const int mAt = useCos ? 2 : 0;
        mHi[l] = t[mAt];
        mLo[l] = t[mAt + 1];
        xHi[l] = t[2 - mAt];
        xLo[l] = t[3 - mAt];
        rSign[l] = useCos ? -1.0 : 1.0;
        resultSign[l] = (sel & 2) != 0 ? -1.0 : 1.0;
        handOver[l] = !useCos && j == 0 && __builtin_fabs(rh[l]) < 0x1p-16;
    }
    rh = rh * rSign;
    rl = rl * rSign;

    auto z = P::TwoProd(rh, rh);
    z.lo = z.lo + (Broadcast(2.0) * rh) * rl;
    const V zh = z.hi;
    const double* g = kInvFactorialD;
    const V half = Broadcast(0.5);

    const auto xr = P::TwoProd(xHi, rh);
    const V xrLow = xHi * (rl - (half * zh) * rl) + xLo * rh;

    const V halfZ = Broadcast(-0.5) * zh;
    const auto mz = P::TwoProd(mHi, halfZ);
    const V cq = (zh * zh) * (Broadcast(g[4]) - zh * Broadcast(g[6]));
    const V mzLow = mLo * halfZ + mHi * (cq - half * z.lo);

    const V poly = (zh * Broadcast(g[5]) - Broadcast(g[3])) - (zh * zh) * Broadcast(g[7]);
    const V w = xr.hi * zh;
    const V xs = w * poly;

    const LanePair s1 = FastTwoSumLanes(mHi, xr.hi);
    const LanePair s2 = FastTwoSumLanes(s1.hi, mz.hi);
    const V lo = (((s1.lo + s2.lo) + (xr.lo + mz.lo)) + ((xrLow + mzLow) + mLo)) + xs;
    const V err = Broadcast(0x1p-48 * 0.1667) * AbsLanes(w) + Broadcast(0x1p-85) * AbsLanes(s1.hi);
    const V hi = s2.hi * resultSign;
    const V loSigned = lo * resultSign;
    for (int l = 0; l < kLaneWidth; ++l)
        out[l] = handOver[l] ? FirstEvaluation{__builtin_nan(""), __builtin_nan(""), 0.0}
                             : FirstEvaluation{hi[l], loSigned[l], err[l]};
}

void FirstSinCosLanes(const double* x, bool cosine, FirstEvaluation* out, int n) {
    for (int k = 0; k < n; k += kLaneWidth) FirstSinCosLanesBlock(x + k, cosine, out + k);
}

// n a multiple of the width.
void FirstExpLanes(const double* xh, const double* xl, FirstEvaluation* out, int n) {
    for (int k = 0; k < n; k += kLaneWidth) FirstExpLanesBlock(xh + k, xl + k, out + k);
}

}  // namespace
}  // namespace elementary
