// Every argument at which the program's run evaluates exp, sin and cos: the
// integer functions give MPFR's result (and the x87 function's) bit for bit.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <set>

#include "elementary/int128.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

#if LDBL_MANT_DIG == 64
#include "runtime/fpu_environment.hpp"
#include "elementary/elementary.hpp"
#include "extended/long_double.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"
#include "tests/support/child_process.hpp"
#endif

namespace elementary_test::bits {
namespace {

#if LDBL_MANT_DIG == 64

// Points at an array of three sets, indexed 0 for exp, 1 for sin and 2 for cos. The child points
// it at its own local array before the solve, so Record must not run while it is still null.
std::set<long double>* seen = nullptr;  // per function

// The run's own functions; each argument recorded.
struct RecordingElementary {
    // Each wrapper hands back the ExtExp, ExtSin or ExtCos result unchanged, so the run behaves as
    // it would with those functions. Each argument is also inserted into its function's set;
    // repeated arguments collapse, so the set sizes count distinct arguments.
    static long double Exp(long double x) { return Record(0, x, ExtExp(x)); }
    static long double Sin(long double x) { return Record(1, x, ExtSin(x)); }
    static long double Cos(long double x) { return Record(2, x, ExtCos(x)); }
    static long double Record(int fn, long double x, long double y) {
        seen[fn].insert(x);
        return y;
    }
};

TEST(Int128Run, EveryArgumentOfTheRunMatchesMpfr) {
    testsupport::TempDir dir;
    testsupport::ChildOptions options;
    options.workingDirectory = dir.path();
    // The solve runs in a child process inside a temporary working directory. The child reports
    // back only through one stdout line of four numbers, which the parent parses below.
    const testsupport::ChildResult child = testsupport::RunInChild(
        [] {
            std::set<long double> args[3];
            seen = args;
            ResetFpu();
            SolveProblem<ParabolicModel<RecordingElementary>>("ds.dat");
            long mismatches = 0;
            for (int fn = 0; fn < 3; ++fn) {
                for (long double x : args[fn]) {
                    const Bits bits = extended::BitsOf(x);
                    // Each recorded argument's bits go through the integer function. A mismatch
                    // counts when the result differs from MPFR's rounding or from the x87
                    // function's result on the same long double.
                    const extended::Outcome r = fn == 0   ? elementary::Int128Exp(bits)
                                               : fn == 1 ? elementary::Int128Sin(bits)
                                                         : elementary::Int128Cos(bits);
                    const long double x87 = fn == 0 ? ExtExp(x) : fn == 1 ? ExtSin(x) : ExtCos(x);
                    const Bits want = MpfrRounded(static_cast<Fn>(fn), bits);
                    if (!Same(r.value, want) || !Same(r.value, extended::BitsOf(x87))) {
                        // Every mismatch is counted, but only the first ten are printed to stderr.
                        if (++mismatches <= 10)
                            std::fprintf(stderr, "fn %d (%s) = %s, MPFR %s\n", fn, Text(bits).c_str(),
                                         Text(r.value).c_str(), Text(want).c_str());
                    }
                }
            }
            // Three distinct-argument counts, then the mismatch count; the flush makes sure the
            // line reaches the parent.
            std::printf("%zu %zu %zu %ld\n", args[0].size(), args[1].size(), args[2].size(), mismatches);
            std::fflush(stdout);
        },
        options);
    ASSERT_TRUE(child.exited && child.exitCode == 0) << child.err;
    size_t distinct[3] = {};
    // Starts at -1 so that a line which never parses cannot pass as zero mismatches.
    long mismatches = -1;
    ASSERT_EQ(std::sscanf(child.out.c_str(), "%zu %zu %zu %ld", &distinct[0], &distinct[1], &distinct[2], &mismatches), 4)
        << child.out << child.err;
    EXPECT_EQ(mismatches, 0) << child.err;
    EXPECT_GT(distinct[0], 1000u);
    // The run evaluates sin and cos at exactly 401 distinct arguments each, and exp at more than
    // 1000.
    EXPECT_EQ(distinct[1], 401u);
    EXPECT_EQ(distinct[2], 401u);
    RecordProperty("exp_distinct_arguments", std::to_string(distinct[0]));
}

#else

// Without a long double of 64 significand bits, the run with the x87 functions cannot take place,
// so the test only reports a skip.
TEST(Int128Run, EveryArgumentOfTheRunMatchesMpfr) { GTEST_SKIP() << "the run needs the x87 format"; }

#endif

}  // namespace
}  // namespace elementary_test::bits
