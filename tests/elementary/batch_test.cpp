// The batch entries (ExtExpEach, ExtSinOfDoubleEach, ExtCosOfDoubleEach)
// against the scalar entries, bit for bit and with the same exception flags:
// every batch length from 0 to 37, every argument kind at every position of
// a batch (so in every lane and in the tail the lanes leave to the scalar
// code), the arguments the first path hands over, special arguments; nothing
// written outside y[0..n-1]; the argument array as the result array. Each
// test runs once per variant of the first path.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "elementary/first.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first_lanes.hpp"
#include "elementary/int128_tables.hpp"
#include "elementary/x87_round.hpp"
#include "extended/long_double.hpp"
#include "tests/elementary/check.hpp"

namespace elementary_test {
namespace {

constexpr int kLongestBatch = 37;
constexpr int kGuard = 9;  // elements on each side of a batch that it must leave alone
constexpr unsigned char kGuardByte = 0xA5;

constexpr long double kInf = std::numeric_limits<long double>::infinity();

long double SignalingNaN() { return extended::FromBits({0xA000000000000000ull, 0x7fff}); }

// The three batches as one function of long double arguments (sin and cos
// take the doubles they are given).
enum class Batch { Exp, SinOfDouble, CosOfDouble };

const char* BatchName(Batch b) {
    return b == Batch::Exp ? "ExtExpEach" : b == Batch::SinOfDouble ? "ExtSinOfDoubleEach" : "ExtCosOfDoubleEach";
}

long double Scalar(Batch b, long double x) {
    switch (b) {
        case Batch::Exp: return ExtExp(x);
        case Batch::SinOfDouble: return ExtSinOfDouble(static_cast<double>(x));
        default: return ExtCosOfDouble(static_cast<double>(x));
    }
}

// Runs the batch on `args` into the middle of a guarded buffer; gives the
// buffer (kGuard elements, the n results, kGuard elements).
std::vector<long double> RunBatch(Batch b, const std::vector<long double>& args) {
    const int n = static_cast<int>(args.size());
    std::vector<long double> out(static_cast<std::size_t>(n + 2 * kGuard));
    std::memset(out.data(), kGuardByte, out.size() * sizeof(long double));
    long double* y = out.data() + kGuard;
    if (b == Batch::Exp) {
        ExtExpEach(args.data(), y, n);
    } else {
        std::vector<double> t(args.begin(), args.end());
        (b == Batch::SinOfDouble ? ExtSinOfDoubleEach : ExtCosOfDoubleEach)(t.data(), y, n);
    }
    return out;
}

bool Untouched(const long double& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    for (std::size_t i = 0; i < sizeof v; ++i)
        if (p[i] != kGuardByte) return false;
    return true;
}

// Compares a batch with the scalar entry on the same arguments: results, the
// trapping exception flags of the whole batch, the guards. Gives the number
// of differences, reporting the first few.
int CompareWithScalar(Batch b, const std::vector<long double>& args) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::vector<long double> out = RunBatch(b, args);
    const int batchFlags = std::fetestexcept(kTrappingFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::vector<long double> want;
    for (long double x : args) want.push_back(Scalar(b, x));
    const int scalarFlags = std::fetestexcept(kTrappingFlags);
    std::feclearexcept(FE_ALL_EXCEPT);

    int differences = 0;
    const int n = static_cast<int>(args.size());
    for (int k = 0; k < n; ++k) {
        if (!SameBits(out[kGuard + k], want[k]) && ++differences <= 5)
            ADD_FAILURE() << BatchName(b) << " of " << n << ", position " << k << ": argument " << Hex(args[k])
                          << " gives " << Hex(out[kGuard + k]) << ", the scalar entry " << Hex(want[k]);
    }
    for (int k = 0; k < kGuard; ++k) {
        if (!Untouched(out[k]) && ++differences <= 5)
            ADD_FAILURE() << BatchName(b) << " of " << n << " wrote " << kGuard - k << " elements before y[0]";
        if (!Untouched(out[kGuard + n + k]) && ++differences <= 5)
            ADD_FAILURE() << BatchName(b) << " of " << n << " wrote y[" << n + k << "]";
    }
    if (batchFlags != scalarFlags && ++differences <= 5)
        ADD_FAILURE() << BatchName(b) << " of " << n << " raised flags " << batchFlags << ", the scalar calls "
                      << scalarFlags;
    return differences;
}

// Arguments the first path's rounding test cannot decide, searched with the
// variant in use: the batch must hand each down the ladder.
std::vector<long double> FirstPathHandOvers(Batch b, int wanted, std::mt19937_64& rng) {
    std::vector<long double> found;
    const bool fused = elementary::gFirstPathUsesFma;
    for (long i = 0; i < 100000000 && static_cast<int>(found.size()) < wanted; ++i) {
        long double rounded;
        if (b == Batch::Exp) {
            const long double x = RandomIn(rng, -11.0L, 13.0L);
            const double xh = static_cast<double>(x);
            const double xl = static_cast<double>(x - xh);
            const auto f = fused ? elementary::FirstExpFused(xh, xl) : elementary::FirstExpSplit(xh, xl);
            if (!elementary::FirstRoundsSurely(f, &rounded)) found.push_back(x);
        } else {
            const double x = static_cast<double>(RandomIn(rng, -7.0L, 7.0L));
            const bool cosine = b == Batch::CosOfDouble;
            const auto f = fused ? elementary::FirstSinCosFused(x, cosine) : elementary::FirstSinCosSplit(x, cosine);
            if (!std::isnan(f.hi) && !elementary::FirstRoundsSurely(f, &rounded)) found.push_back(x);
        }
    }
    return found;
}

// Every kind of argument a batch may meet: the special ones, the edges of
// the first path's range on both sides, tiny and huge ones, and the first
// path's hand-overs.
std::vector<long double> Unusual(Batch b, std::mt19937_64& rng) {
    std::vector<long double> v = {0.0L, -0.0L, kInf, -kInf, std::numeric_limits<long double>::quiet_NaN(),
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::max(), -std::numeric_limits<long double>::max()};
    if (b == Batch::Exp) {
        v.push_back(SignalingNaN());
        v.push_back(extended::FromBits(elementary::kInt128ExpTables.overflowBound));
        v.push_back(NextUp(extended::FromBits(elementary::kInt128ExpTables.overflowBound)));
        v.push_back(extended::FromBits(elementary::kInt128ExpTables.zeroBound));
        v.push_back(-11400.0L);  // subnormal result
        for (long double edge : {0x1p9L, 0x1p-63L, 0x1p-65L}) {
            for (long double e : {edge, NextUp(edge), NextDown(edge)}) {
                v.push_back(e);
                v.push_back(-e);
            }
        }
    } else {
        for (double edge : {0x1p8, 0x1p-32}) {
            for (double e : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)}) {
                v.push_back(e);
                v.push_back(-e);
            }
        }
        v.push_back(0x1.921fb54442d18p+0);                  // next to pi/2
        v.push_back(0x1.921fb54442d18p+1);                  // next to pi
        v.push_back(1e22);
        v.push_back(0x1p-1074);
    }
    for (long double h : FirstPathHandOvers(b, 6, rng)) v.push_back(h);
    return v;
}

// An argument the first path decides at once, of the run's magnitudes.
long double Ordinary(Batch b, std::mt19937_64& rng) {
    return b == Batch::Exp ? RandomIn(rng, -7.0L, 13.0L) : static_cast<double>(RandomIn(rng, 1.5L, 3.2L));
}

// The first path's variants and lanes: split products in SSE2 lanes, fused
// ones in AVX2 and in AVX-512 lanes, each where the processor has them.
enum class Variant { Split, FusedAvx2, FusedAvx512 };

class BatchEntries : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        const Variant v = GetParam();
        const elementary::ExpLanes lanes = v == Variant::FusedAvx512 ? elementary::ExpLanes::Avx512Fused
                                                                     : elementary::ExpLanes::Avx2Fused;
        if (v != Variant::Split && !(elementary::CpuHasFma() && elementary::CpuHasExpLanes(lanes)))
            GTEST_SKIP() << "no such lanes on this processor";
        savedFma_ = elementary::gFirstPathUsesFma;
        savedLanes_ = elementary::gExpLanes;
        elementary::gFirstPathUsesFma = v != Variant::Split;
        if (v != Variant::Split) elementary::gExpLanes = lanes;
    }
    void TearDown() override {
        elementary::gFirstPathUsesFma = savedFma_;
        elementary::gExpLanes = savedLanes_;
    }

private:
    bool savedFma_ = false;
    elementary::ExpLanes savedLanes_ = elementary::ExpLanes::Sse2Split;
};
INSTANTIATE_TEST_SUITE_P(Variants, BatchEntries,
                         ::testing::Values(Variant::Split, Variant::FusedAvx2, Variant::FusedAvx512),
                         [](const ::testing::TestParamInfo<Variant>& i) {
                             return i.param == Variant::Split       ? "SplitSse2"
                                    : i.param == Variant::FusedAvx2 ? "FusedAvx2"
                                                                    : "FusedAvx512";
                         });

constexpr Batch kBatches[] = {Batch::Exp, Batch::SinOfDouble, Batch::CosOfDouble};

// Each length from 0 to 37 with each unusual argument, in turn, at each
// position, the others ordinary; and the same with every argument ordinary.
TEST_P(BatchEntries, EveryLengthAndEveryPosition) {
    std::mt19937_64 rng(3601);
    for (Batch b : kBatches) {
        const std::vector<long double> unusual = Unusual(b, rng);
        int differences = 0;
        std::size_t next = 0;
        for (int n = 0; n <= kLongestBatch; ++n) {
            std::vector<long double> args(static_cast<std::size_t>(n));
            for (auto& a : args) a = Ordinary(b, rng);
            differences += CompareWithScalar(b, args);
            for (int p = 0; p < n; ++p) {
                for (int repeat = 0; repeat < 3; ++repeat) {
                    std::vector<long double> mixed = args;
                    mixed[static_cast<std::size_t>(p)] = unusual[next++ % unusual.size()];
                    differences += CompareWithScalar(b, mixed);
                }
            }
        }
        EXPECT_EQ(differences, 0) << BatchName(b);
    }
}

// Every unusual argument with each other in one batch, and each alone: its
// exceptions are the scalar call's.
TEST_P(BatchEntries, UnusualArgumentsAloneAndTogether) {
    std::mt19937_64 rng(3602);
    for (Batch b : kBatches) {
        const std::vector<long double> unusual = Unusual(b, rng);
        int differences = CompareWithScalar(b, unusual);
        for (long double x : unusual) differences += CompareWithScalar(b, {x});
        EXPECT_EQ(differences, 0) << BatchName(b);
    }
}

// Random arguments over the whole range and over the run's range in long
// batches.
TEST_P(BatchEntries, RandomArguments) {
    std::mt19937_64 rng(3603);
    for (Batch b : kBatches) {
        int differences = 0;
        for (int round = 0; round < 200; ++round) {
            std::vector<long double> args;
            for (int i = 0; i < 300; ++i) {
                long double x;
                switch (i % 3) {
                    case 0: x = RandomByExponent(rng, -70, b == Batch::Exp ? 14 : 70); break;
                    case 1: x = Ordinary(b, rng); break;
                    default: x = RandomByExponent(rng, -34, b == Batch::Exp ? 9 : 8); break;
                }
                args.push_back(x);
            }
            differences += CompareWithScalar(b, args);
        }
        EXPECT_EQ(differences, 0) << BatchName(b);
    }
}

// ExtExpEach with y the argument array: each result replaces its argument.
TEST_P(BatchEntries, ExpInPlace) {
    std::mt19937_64 rng(3604);
    for (int n = 0; n <= kLongestBatch; ++n) {
        std::vector<long double> x(static_cast<std::size_t>(n));
        for (auto& a : x) a = Ordinary(Batch::Exp, rng);
        if (n > 3) x[3] = kInf;
        std::vector<long double> want;
        for (long double a : x) want.push_back(ExtExp(a));
        ExtExpEach(x.data(), x.data(), n);
        for (int k = 0; k < n; ++k) EXPECT_TRUE(SameBits(x[k], want[k])) << "length " << n << " position " << k;
    }
}

// The lanes' hi, lo and e against the scalar first path's, bit for bit, on
// the run's range and the path's whole range: the rounding test's bound is
// the scalar path's only because every lane repeats its operations.
TEST_P(BatchEntries, LanesGiveTheScalarFirstPathsBits) {
    std::mt19937_64 rng(3605);
    const bool fused = elementary::gFirstPathUsesFma;
    const elementary::ExpLanes lanes = fused ? elementary::gExpLanes : elementary::ExpLanes::Sse2Split;
    constexpr int n = 4096;
    std::vector<double> xh(n), xl(n);
    for (int k = 0; k < n; ++k) {
        const long double x = k % 2 ? RandomIn(rng, -11.0L, 13.0L) : RandomByExponent(rng, -63, 8);
        xh[k] = static_cast<double>(x);
        xl[k] = static_cast<double>(x - xh[k]);
    }
    std::vector<elementary::FirstEvaluation> v(n);
    elementary::FirstExpInLanes(lanes, xh.data(), xl.data(), v.data(), n);
    int differences = 0;
    for (int k = 0; k < n; ++k) {
        const elementary::FirstEvaluation w = fused ? elementary::FirstExpFused(xh[k], xl[k])
                                                    : elementary::FirstExpSplit(xh[k], xl[k]);
        if (std::memcmp(&v[k], &w, sizeof w) != 0 && ++differences <= 5)
            ADD_FAILURE() << "lane " << k % 8 << " of " << Hex(xh[k]) << " + " << Hex(xl[k]) << ": " << Hex(v[k].hi)
                          << " " << Hex(v[k].lo) << " " << Hex(v[k].e) << ", scalar " << Hex(w.hi) << " "
                          << Hex(w.lo) << " " << Hex(w.e);
    }
    EXPECT_EQ(differences, 0);
}

// The same for sin and cos, the lanes that hand over included (j = 0, |r| <
// 2^-16: the doubles next to multiples of pi/2).
TEST_P(BatchEntries, SinCosLanesGiveTheScalarFirstPathsBits) {
    std::mt19937_64 rng(3606);
    const bool fused = elementary::gFirstPathUsesFma;
    const elementary::ExpLanes lanes = fused ? elementary::gExpLanes : elementary::ExpLanes::Sse2Split;
    constexpr int n = 4096;
    std::vector<double> x(n);
    for (int k = 0; k < n; ++k) {
        switch (k % 4) {
            case 0: x[k] = static_cast<double>(RandomIn(rng, 1.5L, 3.2L)); break;
            case 1: x[k] = static_cast<double>(RandomByExponent(rng, -32, 7)); break;
            case 2: x[k] = static_cast<double>(0x1.921fb54442d18p+0L * static_cast<long double>(rng() % 160)); break;
            default: x[k] = static_cast<double>(RandomIn(rng, -255.0L, 255.0L)); break;
        }
        if (!(std::fabs(x[k]) >= 0x1p-32)) x[k] = 1.0;
    }
    std::vector<elementary::FirstEvaluation> v(n);
    int differences = 0, handedOver = 0;
    for (const bool cosine : {false, true}) {
        elementary::FirstSinCosInLanes(lanes, x.data(), cosine, v.data(), n);
        for (int k = 0; k < n; ++k) {
            const elementary::FirstEvaluation w = fused ? elementary::FirstSinCosFused(x[k], cosine)
                                                        : elementary::FirstSinCosSplit(x[k], cosine);
            handedOver += std::isnan(w.hi);
            if (std::memcmp(&v[k], &w, sizeof w) != 0 && ++differences <= 5)
                ADD_FAILURE() << (cosine ? "cos" : "sin") << " lane " << k % 8 << " of " << Hex(x[k]) << ": "
                              << Hex(v[k].hi) << " " << Hex(v[k].lo) << " " << Hex(v[k].e) << ", scalar "
                              << Hex(w.hi) << " " << Hex(w.lo) << " " << Hex(w.e);
        }
    }
    EXPECT_GT(handedOver, 0);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace elementary_test
