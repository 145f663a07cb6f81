// The whole run: with MPFR's exp, sin and cos in place of ours the program
// writes the same ds.dat byte for byte; and every argument at which the run
// evaluates exp, sin or cos gives MPFR's result bit for bit.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "runtime/fpu_environment.hpp"
#include "elementary/elementary.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"
#include "tests/elementary/check.hpp"
#include "tests/support/child_process.hpp"

namespace elementary_test {
namespace {

testsupport::ChildOptions InDirectory(const std::filesystem::path& dir) {
    testsupport::ChildOptions options;
    options.workingDirectory = dir;
    return options;
}

TEST(ElementaryRun, MpfrFunctionsGiveTheSameResultFile) {
    testsupport::TempDir ours, mpfr;
    const testsupport::ChildResult a = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, InDirectory(ours.path()));
    const testsupport::ChildResult b = testsupport::RunProgram(MPFR_PROGRAM, {}, InDirectory(mpfr.path()));
    ASSERT_TRUE(a.exited && a.exitCode == 0) << a.err;
    ASSERT_TRUE(b.exited && b.exitCode == 0) << b.err;
    const std::string ourBytes = testsupport::ReadFileBytes(ours / "ds.dat");
    const std::string mpfrBytes = testsupport::ReadFileBytes(mpfr / "ds.dat");
    ASSERT_FALSE(ourBytes.empty());
    EXPECT_TRUE(ourBytes == mpfrBytes) << "ds.dat differs: " << ourBytes.size() << " vs " << mpfrBytes.size()
                                       << " bytes";
}

// The elementary policy of the checking run: our functions, each distinct
// argument also compared with MPFR.
struct Recorded {
    std::set<long double> seen[3];
    long calls[3] = {};
    long mismatches = 0;
};
Recorded* recorded = nullptr;

long double Record(Fn fn, long double x) {
    const long double ours = Ours(fn, x);
    const int i = static_cast<int>(fn);
    ++recorded->calls[i];
    if (recorded->seen[i].insert(x).second && !SameBits(ours, MpfrRounded(fn, x))) {
        if (++recorded->mismatches <= 10)
            std::fprintf(stderr, "%s(%s) = %s, MPFR %s\n", Name(fn), Hex(x).c_str(), Hex(ours).c_str(),
                         Hex(MpfrRounded(fn, x)).c_str());
    }
    return ours;
}

struct RecordingElementary {
    static long double Exp(long double x) { return Record(Fn::Exp, x); }
    static long double Sin(long double x) { return Record(Fn::Sin, x); }
    static long double Cos(long double x) { return Record(Fn::Cos, x); }
};

TEST(ElementaryRun, EveryArgumentOfTheRunMatchesMpfr) {
    testsupport::TempDir dir;
    const testsupport::ChildResult child = testsupport::RunInChild(
        [] {
            Recorded r;
            recorded = &r;
            ResetFpu();
            SolveProblem<ParabolicModel<RecordingElementary>>("ds.dat");
            std::printf("%ld %ld %ld %zu %zu %zu %ld\n", r.calls[0], r.calls[1], r.calls[2], r.seen[0].size(),
                        r.seen[1].size(), r.seen[2].size(), r.mismatches);
            std::fflush(stdout);
        },
        InDirectory(dir.path()));
    ASSERT_TRUE(child.exited && child.exitCode == 0) << child.err;
    long calls[3] = {}, mismatches = -1;
    size_t distinct[3] = {};
    ASSERT_EQ(std::sscanf(child.out.c_str(), "%ld %ld %ld %zu %zu %zu %ld", &calls[0], &calls[1], &calls[2],
                          &distinct[0], &distinct[1], &distinct[2], &mismatches),
              7)
        << child.out << child.err;
    EXPECT_EQ(mismatches, 0) << child.err;
    EXPECT_GT(distinct[0], 1000u);
    EXPECT_EQ(distinct[1], 401u);  // sin at the 401 time levels
    EXPECT_EQ(distinct[2], 401u);  // cos likewise
    RecordProperty("exp_calls", std::to_string(calls[0]));
    RecordProperty("exp_distinct_arguments", std::to_string(distinct[0]));
    RecordProperty("sin_calls", std::to_string(calls[1]));
    RecordProperty("cos_calls", std::to_string(calls[2]));
    // The run's output is the program's: the checking policy returns our values.
    testsupport::TempDir programDir;
    const testsupport::ChildResult program = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, InDirectory(programDir.path()));
    ASSERT_TRUE(program.exited && program.exitCode == 0);
    EXPECT_TRUE(testsupport::ReadFileBytes(dir / "ds.dat") == testsupport::ReadFileBytes(programDir / "ds.dat"));
}

}  // namespace
}  // namespace elementary_test
