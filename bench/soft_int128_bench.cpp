// Cost per call of the 128-bit integer path (Int128Exp, Int128Sin,
// Int128Cos) side by side with the x87 ladder (ExtExp, ExtSin, ExtCos), on the arguments
// of the program's run (sin and cos at the 401 time levels; exp at the
// model's exponents S = sin t + x + y, 2S and S rounded to double over the
// grid and every fourth time level) and on wider ranges. Each list holds
// distinct arguments in random order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "extended/long_double.hpp"
#include "elementary/soft_int128.hpp"

namespace {

// Multiplied by a level index in extended precision and then rounded to double below, as the time
// levels are formed; 400 * kTimeStep is about 1.5708.
constexpr long double kTimeStep = 0x8.0adfc90b9421e03p-11L;  // tau, the extended value nearest 0.0039269908169875
constexpr long double kSpaceStep = 0xc.ccccccccccccccdp-8L;  // h = 0.05

// Sorting first lets std::unique drop every duplicate, not only neighbours; the shuffle with fixed
// seed 1 then gives the same unsorted order on each run, so successive calls never see monotone
// arguments.
std::vector<long double> Distinct(std::vector<long double> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    std::shuffle(v.begin(), v.end(), std::mt19937_64(1));
    return v;
}

std::vector<long double> TimeArguments() {
    std::vector<long double> v;
    // Levels 400 to 800 give 401 arguments, each exactly a double widened back to long double.
    for (int k = 400; k <= 800; ++k) v.push_back(static_cast<double>(k * kTimeStep));
    return Distinct(v);
}

std::vector<long double> ExpArguments() {
    std::vector<long double> v;
    // Every fourth level from 400 to 800 is 101 levels; with the 21 by 21 grid and three values
    // per node that is 133,623 values before duplicates go.
    for (int k = 400; k <= 800; k += 4) {
        const double t = static_cast<double>(k * kTimeStep);
        // The sine is taken once per level and shared by all 441 nodes of that level.
        const long double sine = ExtSin(t);
        for (int i = 0; i < 21; ++i)
            for (int j = 0; j < 21; ++j) {
                const double x = static_cast<double>(i * kSpaceStep), y = static_cast<double>(j * kSpaceStep);
                // x and y are summed in extended before the sine is added, as the parentheses fix;
                // doubling s below changes only its exponent, and the third value is s rounded to
                // double.
                const long double s = sine + (static_cast<long double>(x) + static_cast<long double>(y));
                v.push_back(s);
                v.push_back(s * 2.0L);
                v.push_back(static_cast<double>(s));
            }
    }
    return Distinct(v);
}

std::vector<long double> Uniform(long double lo, long double hi) {
    std::mt19937_64 rng(2);
    std::vector<long double> v(4096);
    // rng() times 2^-64 lies in [0, 1) and is exact in the 64-bit significand; with the fixed seed
    // 2, every list from Uniform is the same sequence scaled to its range, and its 4096 values are
    // not deduplicated.
    for (long double& x : v) x = lo + (hi - lo) * (static_cast<long double>(rng()) * 0x1p-64L);
    return v;
}

extended::Bits ToBits(long double x) { return extended::BitsOf(x); }

std::vector<extended::Bits> ToBits(const std::vector<long double>& v) {
    std::vector<extended::Bits> out;
    for (long double x : v) out.push_back(ToBits(x));
    return out;
}

template <long double (*F)(long double)>
void RunExt(benchmark::State& state, const std::vector<long double>& args) {
    // Cycles through the list, wrapping at its end; no call waits for another, so the figure is
    // throughput, one item per call.
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        if (++i == args.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

template <extended::Outcome (*F)(extended::Bits)>
void RunSoft(benchmark::State& state, const std::vector<extended::Bits>& args) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        if (++i == args.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// These give the ladder functions the exact long double (long double) signature that RunExt's
// template parameter takes.
long double OurExp(long double x) { return ExtExp(x); }
long double OurSin(long double x) { return ExtSin(x); }
long double OurCos(long double x) { return ExtCos(x); }

const std::vector<long double> kRunExp = ExpArguments();
const std::vector<long double> kRunTime = TimeArguments();
const std::vector<long double> kWideExp = Uniform(-11000.0L, 11000.0L);
const std::vector<long double> kWideTrig = Uniform(-1.0e4L, 1.0e4L);
const std::vector<long double> kHugeTrig = Uniform(1.0e6L, 1.0e18L);
// The bit forms are made once at start-up, outside the timed loops; within one file these
// constants initialize in order of definition, so they must stay after the lists they copy.
const std::vector<extended::Bits> kRunExpBits = ToBits(kRunExp);
const std::vector<extended::Bits> kRunTimeBits = ToBits(kRunTime);
const std::vector<extended::Bits> kWideExpBits = ToBits(kWideExp);
const std::vector<extended::Bits> kWideTrigBits = ToBits(kWideTrig);
const std::vector<extended::Bits> kHugeTrigBits = ToBits(kHugeTrig);

// Each Soft benchmark and its X87 partner run over the same arguments, as bits or as long double.
void BM_RunExp_Soft(benchmark::State& s) { RunSoft<elementary::Int128Exp>(s, kRunExpBits); }
void BM_RunExp_X87(benchmark::State& s) { RunExt<OurExp>(s, kRunExp); }
void BM_RunSin_Soft(benchmark::State& s) { RunSoft<elementary::Int128Sin>(s, kRunTimeBits); }
void BM_RunSin_X87(benchmark::State& s) { RunExt<OurSin>(s, kRunTime); }
void BM_RunCos_Soft(benchmark::State& s) { RunSoft<elementary::Int128Cos>(s, kRunTimeBits); }
void BM_RunCos_X87(benchmark::State& s) { RunExt<OurCos>(s, kRunTime); }
void BM_WideExp_Soft(benchmark::State& s) { RunSoft<elementary::Int128Exp>(s, kWideExpBits); }
void BM_WideExp_X87(benchmark::State& s) { RunExt<OurExp>(s, kWideExp); }
void BM_WideSin_Soft(benchmark::State& s) { RunSoft<elementary::Int128Sin>(s, kWideTrigBits); }
void BM_WideSin_X87(benchmark::State& s) { RunExt<OurSin>(s, kWideTrig); }
void BM_HugeSin_Soft(benchmark::State& s) { RunSoft<elementary::Int128Sin>(s, kHugeTrigBits); }
void BM_HugeSin_X87(benchmark::State& s) { RunExt<OurSin>(s, kHugeTrig); }

}  // namespace

BENCHMARK(BM_RunExp_Soft);
BENCHMARK(BM_RunExp_X87);
BENCHMARK(BM_RunSin_Soft);
BENCHMARK(BM_RunSin_X87);
BENCHMARK(BM_RunCos_Soft);
BENCHMARK(BM_RunCos_X87);
BENCHMARK(BM_WideExp_Soft);
BENCHMARK(BM_WideExp_X87);
BENCHMARK(BM_WideSin_Soft);
BENCHMARK(BM_WideSin_X87);
BENCHMARK(BM_HugeSin_Soft);
BENCHMARK(BM_HugeSin_X87);

BENCHMARK_MAIN();
