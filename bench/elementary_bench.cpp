// Cost per call of our ExtExp, ExtSin, ExtCos against the C library's expl,
// sinl, cosl, on the arguments the program's run evaluates (sin and cos at
// the 401 time levels; exp at the model's exponents over the grid and the
// time levels), and on wider ranges. Each list holds distinct arguments.
// Independent calls overlap in the processor; the chain below shows the
// latency of one coefficient of the model, which the run feels more.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/libc_elementary.hpp"
#include "solver/constants.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/elementary.hpp"
#include "solver/grid.hpp"
#include "solver/model.hpp"

namespace {

// The time levels t_k of the run.
const std::vector<long double>& TimeArguments() {
    static const std::vector<long double> args = [] {
        std::vector<long double> v;
        for (int k = StartLevel; k <= EndLevel; ++k) v.push_back(LevelTime(k));
        return v;
    }();
    return args;
}

// The same time levels as the doubles the model passes to sin and cos.
const std::vector<double>& TimeArgumentsDouble() {
    static const std::vector<double> args = [] {
        std::vector<double> v;
        for (int k = StartLevel; k <= EndLevel; ++k) v.push_back(LevelTime(k));
        return v;
    }();
    return args;
}

// The arguments of exp in the run: S = sin t + x + y (extended), 2S, and S
// rounded to double, over the grid and every fourth time level; distinct.
const std::vector<long double>& ExpArguments() {
    static const std::vector<long double> args = [] {
        using Model = ParabolicModel<ExtElementary>;
        std::vector<long double> v;
        for (int k = StartLevel; k <= EndLevel; k += 4) {
            const double t = LevelTime(k);
            for (int i = 0; i < GridSize; ++i)
                for (int j = 0; j < GridSize; ++j) {
                    const double x = NodeCoordinate(i), y = NodeCoordinate(j);
                    const long double s = Model::ExponentExtended(x, y, t);
                    v.push_back(s);
                    v.push_back(s * 2.0L);
                    v.push_back(Model::Exponent(x, y, t));
                }
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        std::shuffle(v.begin(), v.end(), std::mt19937_64(1));
        return v;
    }();
    return args;
}

std::vector<long double> Uniform(long double lo, long double hi) {
    std::mt19937_64 rng(2);
    std::vector<long double> v(4096);
    for (long double& x : v) x = lo + (hi - lo) * (static_cast<long double>(rng()) * 0x1p-64L);
    return v;
}

template <long double (*F)(long double)>
void Run(benchmark::State& state, const std::vector<long double>& args) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        if (++i == args.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

template <long double (*F)(double)>
void RunDouble(benchmark::State& state, const std::vector<double>& args) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        if (++i == args.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The double entries with the first path's split products (Dekker's), the
// variant of processors without FMA.
template <long double (*F)(double)>
void RunDoubleSplit(benchmark::State& state, const std::vector<double>& args) {
    const bool saved = elementary::gFirstPathUsesFma;
    elementary::gFirstPathUsesFma = false;
    RunDouble<F>(state, args);
    elementary::gFirstPathUsesFma = saved;
}

long double OurExp(long double x) { return ExtExp(x); }
long double OurSinOfDouble(double x) { return ExtSinOfDouble(x); }
long double OurCosOfDouble(double x) { return ExtCosOfDouble(x); }
long double OurSin(long double x) { return ExtSin(x); }
long double OurCos(long double x) { return ExtCos(x); }
long double LibcExp(long double x) { return LibcElementary::Exp(x); }
long double LibcSin(long double x) { return LibcElementary::Sin(x); }
long double LibcCos(long double x) { return LibcElementary::Cos(x); }

void BM_RunExp_Ours(benchmark::State& s) { Run<OurExp>(s, ExpArguments()); }
void BM_RunExp_Libc(benchmark::State& s) { Run<LibcExp>(s, ExpArguments()); }
void BM_RunSin_Ours(benchmark::State& s) { Run<OurSin>(s, TimeArguments()); }
void BM_RunSin_Libc(benchmark::State& s) { Run<LibcSin>(s, TimeArguments()); }
void BM_RunCos_Ours(benchmark::State& s) { Run<OurCos>(s, TimeArguments()); }
void BM_RunCos_Libc(benchmark::State& s) { Run<LibcCos>(s, TimeArguments()); }
// The entries the model calls: the argument a double.
void BM_RunSin_OursDouble(benchmark::State& s) { RunDouble<OurSinOfDouble>(s, TimeArgumentsDouble()); }
void BM_RunCos_OursDouble(benchmark::State& s) { RunDouble<OurCosOfDouble>(s, TimeArgumentsDouble()); }
void BM_RunSin_OursDoubleSplit(benchmark::State& s) { RunDoubleSplit<OurSinOfDouble>(s, TimeArgumentsDouble()); }
void BM_RunCos_OursDoubleSplit(benchmark::State& s) { RunDoubleSplit<OurCosOfDouble>(s, TimeArgumentsDouble()); }

// The model's coefficient b1 = exp(2 (sin t + x + y)) over a row of the
// grid, each evaluation waiting for the one before (its t nudged by the
// previous result times 2^-200): the latency of sin, the extended
// arithmetic, exp and the moves between the units, as in the run, where one
// coefficient's chain of calls is what the processor cannot overlap.
template <class Elementary>
void ChainB1(benchmark::State& state) {
    using Model = ParabolicModel<Elementary>;
    const std::vector<double>& times = TimeArgumentsDouble();
    size_t i = 0;
    double carry = 0.0;
    for (auto _ : state) {
        carry = Model::CoefB1(NodeCoordinate(static_cast<int>(i % GridSize)), 0.35, times[i % times.size()] + carry * 0x1p-200);
        ++i;
    }
    benchmark::DoNotOptimize(carry);
    state.SetItemsProcessed(state.iterations());
}
void BM_ChainB1_Ours(benchmark::State& s) { ChainB1<ExtElementary>(s); }
void BM_ChainB1_Libc(benchmark::State& s) { ChainB1<LibcElementary>(s); }

// Every binade from 1 to the largest finite, exponents uniform.
std::vector<long double> EveryBinade() {
    std::mt19937_64 rng(3);
    std::vector<long double> v(4096);
    for (long double& x : v) x = std::ldexp(1.0L + static_cast<long double>(rng()) * 0x1p-64L, static_cast<int>(rng() % 16384));
    return v;
}

const std::vector<long double> kExpWide = Uniform(-11000.0L, 11000.0L);
const std::vector<long double> kSinCosWide = Uniform(-1.0e4L, 1.0e4L);
const std::vector<long double> kSinCosHuge = Uniform(1.0e6L, 1.0e18L);
void BM_WideExp_Ours(benchmark::State& s) { Run<OurExp>(s, kExpWide); }
void BM_WideExp_Libc(benchmark::State& s) { Run<LibcExp>(s, kExpWide); }
void BM_WideSin_Ours(benchmark::State& s) { Run<OurSin>(s, kSinCosWide); }
void BM_WideSin_Libc(benchmark::State& s) { Run<LibcSin>(s, kSinCosWide); }
void BM_HugeSin_Ours(benchmark::State& s) { Run<OurSin>(s, kSinCosHuge); }
void BM_HugeSin_Libc(benchmark::State& s) { Run<LibcSin>(s, kSinCosHuge); }
const std::vector<long double> kSinCosEveryBinade = EveryBinade();
void BM_EveryBinadeSin_Ours(benchmark::State& s) { Run<OurSin>(s, kSinCosEveryBinade); }
void BM_EveryBinadeSin_Libc(benchmark::State& s) { Run<LibcSin>(s, kSinCosEveryBinade); }

}  // namespace

BENCHMARK(BM_RunExp_Ours);
BENCHMARK(BM_RunExp_Libc);
BENCHMARK(BM_RunSin_Ours);
BENCHMARK(BM_RunSin_Libc);
BENCHMARK(BM_RunCos_Ours);
BENCHMARK(BM_RunCos_Libc);
BENCHMARK(BM_RunSin_OursDouble);
BENCHMARK(BM_RunCos_OursDouble);
BENCHMARK(BM_RunSin_OursDoubleSplit);
BENCHMARK(BM_RunCos_OursDoubleSplit);
BENCHMARK(BM_ChainB1_Ours);
BENCHMARK(BM_ChainB1_Libc);
BENCHMARK(BM_WideExp_Ours);
BENCHMARK(BM_WideExp_Libc);
BENCHMARK(BM_WideSin_Ours);
BENCHMARK(BM_WideSin_Libc);
BENCHMARK(BM_HugeSin_Ours);
BENCHMARK(BM_HugeSin_Libc);
BENCHMARK(BM_EveryBinadeSin_Ours);
BENCHMARK(BM_EveryBinadeSin_Libc);

BENCHMARK_MAIN();
