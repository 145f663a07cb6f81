// Cost of SoftExtended's operations on operands like the program's: normal
// numbers of magnitude 1e-3 .. 1e3, either sign. Each benchmark runs one
// operation over 4096 operand pairs; "Independent" lets the processor overlap
// the operations (throughput), "Chain" feeds every result into the next
// operation (latency). On x86 the same loops on the x87's long double give
// the reference.

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "extended/soft_extended.hpp"

namespace {

using extended::SoftExtended;

constexpr std::size_t kCount = 4096;

// Random doubles of magnitude 1e-3 .. 1e3 with random signs, made extended
// by a random 11-bit tail below the double's significand.
struct Operands {
    std::vector<double> doubles;
    std::vector<SoftExtended> soft;

    Operands() {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> decade(-3.0, 3.0);
        for (std::size_t i = 0; i < 2 * kCount; ++i) {
            double v = std::pow(10.0, decade(rng));
            if (rng() & 1) v = -v;
            doubles.push_back(v);
            SoftExtended s = v;
            s.significand |= rng() & 0x7ff;
            soft.push_back(s);
        }
    }
};

const Operands& Data() {
    static const Operands data;
    return data;
}

template <class Op>
void SoftIndependent(benchmark::State& state, Op op) {
    const auto& v = Data().soft;
    std::vector<SoftExtended> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) out[i] = op(v[2 * i], v[2 * i + 1]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

// x = op(x, v[i]) over the operands, each result the next operation's input.
template <class T, class Op>
void Chain(benchmark::State& state, const std::vector<T>& v, Op op) {
    for (auto _ : state) {
        T x = v[0];
        for (std::size_t i = 0; i < kCount; ++i) x = op(x, v[i]);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void SoftAdd(benchmark::State& s) { SoftIndependent(s, [](SoftExtended a, SoftExtended b) { return a + b; }); }
void SoftSub(benchmark::State& s) { SoftIndependent(s, [](SoftExtended a, SoftExtended b) { return a - b; }); }
void SoftMul(benchmark::State& s) { SoftIndependent(s, [](SoftExtended a, SoftExtended b) { return a * b; }); }
void SoftDiv(benchmark::State& s) { SoftIndependent(s, [](SoftExtended a, SoftExtended b) { return a / b; }); }

void SoftToDouble(benchmark::State& state) {
    const auto& v = Data().soft;
    std::vector<double> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) out[i] = static_cast<double>(v[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void SoftFromDouble(benchmark::State& state) {
    const auto& v = Data().doubles;
    std::vector<SoftExtended> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) out[i] = v[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

// The chains stay in range: a random walk of steps up to 1e3 (add), a
// product undone by the quotient (mul), quotients by random signs and sizes
// (div, a random walk of the exponent).
void SoftAddChain(benchmark::State& s) {
    Chain(s, Data().soft, [](SoftExtended x, SoftExtended v) { return x + v; });
}
void SoftMulChain(benchmark::State& s) {
    Chain(s, Data().soft, [](SoftExtended x, SoftExtended v) { return (x * v) / v; });
}
void SoftDivChain(benchmark::State& s) {
    Chain(s, Data().soft, [](SoftExtended x, SoftExtended v) { return x / v; });
}

// A step of the scheme's explicit pass on doubles: one of its five partial
// sums, rounded to double.
void SoftSchemeTerm(benchmark::State& state) {
    const auto& d = Data().doubles;
    constexpr SoftExtended kTimeStep = 0xf.f5c28f5c28f5c29p-12_ext;  // any normal constants
    constexpr SoftExtended kDivisor = 0xc.ccccccccccccccdp-7_ext;
    std::vector<double> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i + 2 < kCount; ++i)
            out[i] = static_cast<double>((SoftExtended{d[i + 1]} - d[i]) * kTimeStep * d[i + 2] / kDivisor + d[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kCount - 2)));
}

BENCHMARK(SoftAdd);
BENCHMARK(SoftSub);
BENCHMARK(SoftMul);
BENCHMARK(SoftDiv);
BENCHMARK(SoftToDouble);
BENCHMARK(SoftFromDouble);
BENCHMARK(SoftAddChain);
BENCHMARK(SoftMulChain);
BENCHMARK(SoftDivChain);
BENCHMARK(SoftSchemeTerm);

#if LDBL_MANT_DIG == 64
// The x87 on the same operands.
std::vector<long double> X87Operands() {
    std::vector<long double> v;
    for (const SoftExtended& s : Data().soft) {
        const SoftExtended m = Abs(s);
        long double x = std::ldexp(static_cast<long double>(m.significand), (m.signExponent & 0x7fff) - 16383 - 63);
        v.push_back(SignBit(s) ? -x : x);
    }
    return v;
}

const std::vector<long double>& X87Data() {
    static const std::vector<long double> v = X87Operands();
    return v;
}

template <class Op>
void X87Independent(benchmark::State& state, Op op) {
    const auto& v = X87Data();
    std::vector<long double> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) out[i] = op(v[2 * i], v[2 * i + 1]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void X87Add(benchmark::State& s) { X87Independent(s, [](long double a, long double b) { return a + b; }); }
void X87Sub(benchmark::State& s) { X87Independent(s, [](long double a, long double b) { return a - b; }); }
void X87Mul(benchmark::State& s) { X87Independent(s, [](long double a, long double b) { return a * b; }); }
void X87Div(benchmark::State& s) { X87Independent(s, [](long double a, long double b) { return a / b; }); }

void X87ToDouble(benchmark::State& state) {
    const auto& v = X87Data();
    std::vector<double> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) out[i] = static_cast<double>(v[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void X87AddChain(benchmark::State& s) {
    Chain(s, X87Data(), [](long double x, long double v) { return x + v; });
}
void X87MulChain(benchmark::State& s) {
    Chain(s, X87Data(), [](long double x, long double v) { return (x * v) / v; });
}
void X87DivChain(benchmark::State& s) {
    Chain(s, X87Data(), [](long double x, long double v) { return x / v; });
}

void X87SchemeTerm(benchmark::State& state) {
    const auto& d = Data().doubles;
    const long double kTimeStep = 0xf.f5c28f5c28f5c29p-12L;
    const long double kDivisor = 0xc.ccccccccccccccdp-7L;
    std::vector<double> out(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i + 2 < kCount; ++i)
            out[i] = static_cast<double>((static_cast<long double>(d[i + 1]) - d[i]) * kTimeStep * d[i + 2] / kDivisor + d[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kCount - 2)));
}

BENCHMARK(X87Add);
BENCHMARK(X87Sub);
BENCHMARK(X87Mul);
BENCHMARK(X87Div);
BENCHMARK(X87ToDouble);
BENCHMARK(X87AddChain);
BENCHMARK(X87MulChain);
BENCHMARK(X87DivChain);
BENCHMARK(X87SchemeTerm);
#endif

}  // namespace

BENCHMARK_MAIN();
