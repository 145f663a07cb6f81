// The run's computation without its file: the initial level and the 400
// steps (AdvanceLevel), on our exp/sin/cos, on the C library's (the port's
// functions) and on stand-ins that cost nothing (the floor); and the
// per-call cost of the batch entries against the scalar entries on the
// arguments of the run, independent calls both ways, and against one call's
// latency (each argument waiting for the result before it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/floor_elementary.hpp"
#include "bench/libc_elementary.hpp"
#include "elementary/elementary.hpp"
#include "elementary/first_lanes.hpp"
#include "solver/grid.hpp"
#include "solver/layer.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"

namespace {

template <class Model>
void WholeRun(benchmark::State& state) {
    Layer a, b;
    for (auto _ : state) {
        FillInitialLevel<Model>(a);
        for (int k = StartLevel + 1; k <= EndLevel; ++k) {
            AdvanceLevel<Model>(a, b, k);
            a = b;
        }
        benchmark::DoNotOptimize(a);
    }
}
void BM_WholeRun_Ours(benchmark::State& s) { WholeRun<FixedProblem>(s); }
void BM_WholeRun_Libc(benchmark::State& s) { WholeRun<ParabolicModel<LibcElementary>>(s); }
void BM_WholeRun_Floor(benchmark::State& s) { WholeRun<ParabolicModel<FloorElementary>>(s); }

// The arguments of the run's calls at one level: exp of 2 S' and S' over the
// interior nodes, the time levels for sin and cos.
const std::vector<long double>& ExpArguments() {
    static const std::vector<long double> v = [] {
        std::vector<long double> args;
        for (int k = StartLevel; k <= EndLevel; k += 40)
            for (int i = 1; i < GridSize - 1; ++i)
                for (int j = 1; j < GridSize - 1; ++j) {
                    const long double s = FixedProblem::ExponentExtended(NodeCoordinate(i), NodeCoordinate(j), LevelTime(k));
                    args.push_back(s);
                    args.push_back(s * 2.0L);
                }
        std::shuffle(args.begin(), args.end(), std::mt19937_64(5));
        return args;
    }();
    return v;
}

const std::vector<double>& TimeArguments() {
    static const std::vector<double> v = [] {
        std::vector<double> args;
        for (int k = StartLevel; k <= EndLevel; ++k) args.push_back(LevelTime(k));
        std::shuffle(args.begin(), args.end(), std::mt19937_64(6));
        return args;
    }();
    return v;
}

// Batches of `state.range(0)` arguments.
void BM_ExpEach(benchmark::State& state) {
    const auto& x = ExpArguments();
    const int n = static_cast<int>(state.range(0));
    std::vector<long double> y(static_cast<std::size_t>(n));
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + static_cast<std::size_t>(n) > x.size()) at = 0;
        ExtExpEach(x.data() + at, y.data(), n);
        benchmark::DoNotOptimize(y.data());
        at += static_cast<std::size_t>(n);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// The lanes alone (no range check, conversion or rounding test): the
// evaluation's share of a batch's cost.
void BM_ExpLanesOnly(benchmark::State& state) {
    const auto& x = ExpArguments();
    const int n = static_cast<int>(state.range(0));
    std::vector<double> xh(static_cast<std::size_t>(n)), xl(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        xh[k] = static_cast<double>(x[k]);
        xl[k] = static_cast<double>(x[k] - xh[k]);
    }
    std::vector<elementary::FirstEvaluation> v(static_cast<std::size_t>(n));
    for (auto _ : state) {
        elementary::FirstExpInLanes(elementary::gExpLanes, xh.data(), xl.data(), v.data(), n);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SinLanesOnly(benchmark::State& state) {
    const auto& t = TimeArguments();
    const int n = static_cast<int>(state.range(0));
    std::vector<elementary::FirstEvaluation> v(static_cast<std::size_t>(n));
    for (auto _ : state) {
        elementary::FirstSinCosInLanes(elementary::gExpLanes, t.data(), false, v.data(), n);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ExpScalar(benchmark::State& state) {
    const auto& x = ExpArguments();
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtExp(x[at]));
        if (++at == x.size()) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
// One call's latency: the next argument waits for this result.
void BM_ExpChain(benchmark::State& state) {
    const auto& x = ExpArguments();
    std::size_t at = 0;
    long double carry = 0.0L;
    for (auto _ : state) {
        carry = ExtExp(x[at] + carry * 0x1p-200L);
        if (++at == x.size()) at = 0;
    }
    benchmark::DoNotOptimize(carry);
    state.SetItemsProcessed(state.iterations());
}

template <void (*Each)(const double*, Ext*, int)>
void SinCosEach(benchmark::State& state) {
    const auto& t = TimeArguments();
    const int n = static_cast<int>(state.range(0));
    std::vector<long double> y(static_cast<std::size_t>(n));
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + static_cast<std::size_t>(n) > t.size()) at = 0;
        Each(t.data() + at, y.data(), n);
        benchmark::DoNotOptimize(y.data());
        at += static_cast<std::size_t>(n);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SinEach(benchmark::State& s) { SinCosEach<ExtSinOfDoubleEach>(s); }
void BM_CosEach(benchmark::State& s) { SinCosEach<ExtCosOfDoubleEach>(s); }
void BM_SinScalar(benchmark::State& state) {
    const auto& t = TimeArguments();
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtSinOfDouble(t[at]));
        if (++at == t.size()) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_SinChain(benchmark::State& state) {
    const auto& t = TimeArguments();
    std::size_t at = 0;
    double carry = 0.0;
    for (auto _ : state) {
        carry = static_cast<double>(ExtSinOfDouble(t[at] + carry * 0x1p-200));
        if (++at == t.size()) at = 0;
    }
    benchmark::DoNotOptimize(carry);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_WholeRun_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun_Libc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpEach)->Arg(8)->Arg(64)->Arg(256);
BENCHMARK(BM_ExpLanesOnly)->Arg(256);
BENCHMARK(BM_SinLanesOnly)->Arg(256);
BENCHMARK(BM_ExpScalar);
BENCHMARK(BM_ExpChain);
BENCHMARK(BM_SinEach)->Arg(8)->Arg(64)->Arg(256);
BENCHMARK(BM_CosEach)->Arg(64);
BENCHMARK(BM_SinScalar);
BENCHMARK(BM_SinChain);

BENCHMARK_MAIN();
