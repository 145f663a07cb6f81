// The scheme on a problem it solves exactly. The solution
//
//   u = 1 + (2x² − xy + 3y²)/16 + t (1 + 3x − 2y)/32
//
// is quadratic in x and y, so the central first and second differences give
// its derivatives without truncation error, and linear in t at every node, so
// a forward and a backward Euler step both advance it exactly. a1, a2 and b1
// are the program's own coefficients, b2 is the program's halved; all vary in
// x, y and t, and the source term is chosen to match them. The hopscotch run
// through SolveProblem must then reproduce u at every node of every record,
// with only rounding between them.
//
// u_x, u_y, u_xx and u_yy all differ, as do a1, a2, b1 and b2, so a term
// dropped or given the other direction's coefficient or difference leaves a
// residual. u_t varies in space, so does a coefficient taken at the wrong
// level. u lies in [1, 1.6) everywhere: one ulp is 2^-52 at every node, and
// no large constant inflates the rounding against the derivatives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "solver/grid.hpp"
#include "solver/layer.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The node index of a coordinate and the level of a time, -1 where the value
// is not the solver's own.
int IndexOf(double x) {
    const int i = static_cast<int>(std::lround(x * 20.0));
    return i >= 0 && i < GridSize && SameBits(NodeCoordinate(i), x) ? i : -1;
}

int LevelOf(double t) {
    const int k = static_cast<int>(std::lround(t / static_cast<double>(TimeStep)));
    return SameBits(LevelTime(k), t) ? k : -1;
}

// One evaluation of a coefficient function: the node and the level asked for.
struct Evaluation {
    int i, j, level;
    bool operator==(const Evaluation&) const = default;
};

enum Function { A1, A2, B1, B2, F, FunctionCount };

struct ExactModel {
    static std::vector<Evaluation> evaluations[FunctionCount];

    static void Record(Function function, double x, double y, double t) {
        evaluations[function].push_back({IndexOf(x), IndexOf(y), LevelOf(t)});
    }

    static double ExactSolution(double x, double y, double t) {
        const Ext q = ((Ext{x} * x * 2.0 - Ext{x} * y) + Ext{y} * y * 3.0) / 16.0;
        return static_cast<double>(Ext{1.0} + q + Ext{t} * TimeDerivative(x, y));
    }

    static double CoefA1(double x, double y, double t) {
        Record(A1, x, y, t);
        return FixedProblem::CoefA1(x, y, t);
    }
    static double CoefA2(double x, double y, double t) {
        Record(A2, x, y, t);
        return FixedProblem::CoefA2(x, y, t);
    }
    static double CoefB1(double x, double y, double t) {
        Record(B1, x, y, t);
        return FixedProblem::CoefB1(x, y, t);
    }
    static double CoefB2(double x, double y, double t) {
        Record(B2, x, y, t);
        return HalvedB2(x, y, t);
    }

    // f = u_t − (a1 u_x + a2 u_y + b1 u_xx + b2 u_yy) with the coefficients
    // the solver receives, so that only f's own rounding enters.
    static double SourceTerm(double x, double y, double t) {
        Record(F, x, y, t);
        const Ext ux = (Ext{x} * 4.0 - y) / 16.0 + Ext{t} * 3.0 / 32.0;
        const Ext uy = (Ext{y} * 6.0 - x) / 16.0 - Ext{t} * 2.0 / 32.0;
        const Ext uxx = 4.0 / 16.0;
        const Ext uyy = 6.0 / 16.0;
        const Ext operatorPart = Ext{FixedProblem::CoefA1(x, y, t)} * ux + Ext{FixedProblem::CoefA2(x, y, t)} * uy +
                                 Ext{FixedProblem::CoefB1(x, y, t)} * uxx + Ext{HalvedB2(x, y, t)} * uyy;
        return static_cast<double>(TimeDerivative(x, y) - operatorPart);
    }

private:
    // Half the program's b2, so that b1 and b2 cannot stand in for each other.
    static double HalvedB2(double x, double y, double t) {
        return static_cast<double>(Ext{FixedProblem::CoefB2(x, y, t)} * 0.5);
    }
    static Ext TimeDerivative(double x, double y) { return (Ext{x} * 3.0 - Ext{y} * 2.0 + 1.0) / 32.0; }
};

std::vector<Evaluation> ExactModel::evaluations[FunctionCount];

constexpr double Ulp = 0x1p-52;  // spacing of the doubles in [1, 2)

// What rounding amounts to here. The implicit update divides by
// 1 + κ(b1 + b2), up to about 1,900 where b1 = e^6, and its result carries an
// error ε of an ulp or so (the quotient's rounding and that of T, a few
// thousand in size). At the next step that node is explicit: its update
// multiplies the centre value by 1 − κ(b1 + b2), so ε comes back about 1,900
// times larger, and the hopscotch, which hardly damps the grid's checkerboard
// mode when κb is large, carries such errors on from step to step.
//
// Measured with this model, the largest deviation over the interior of all
// records is 39,030 ulps (record 95, node (4,2)). Record by record it rises
// to 11,800 by record 19, lies between 15,900 and 39,030 in records 40 to 99,
// and falls to 1,698 in the last record as b falls with sin t. The arithmetic
// is defined to the bit, so the figure is exact, not a sample of a spread.
// Orders of rounding that keep the scheme give 26,021 (T kept extended),
// 38,343 (the parities of the passes exchanged) and 45,972 (the divisor
// rounded to double). The bound, 2^16 ulps (1.5e-11), leaves room for such a
// change and for nothing else: each fault of the stencil, the coefficients,
// their time levels or the copy of the layer tried put a node above
// 4 · 10^9 ulps in record 1.
constexpr double DeviationBoundUlps = 65536.0;

class ExactModelRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (auto& e : ExactModel::evaluations) e.clear();
        TempDir dir;
        const std::string name = (dir / "exact.dat").string();
        SolveProblem<ExactModel>(name.c_str());
        const std::string bytes = ReadFileBytes(dir / "exact.dat");
        size_ = bytes.size();
        layers_.resize(bytes.size() / sizeof(Layer));
        std::memcpy(layers_.data(), bytes.data(), layers_.size() * sizeof(Layer));
    }

    static std::size_t size_;
    static std::vector<Layer> layers_;
};

std::size_t ExactModelRun::size_ = 0;
std::vector<Layer> ExactModelRun::layers_;

TEST_F(ExactModelRun, InitialRecordAndEveryBoundaryAreTheExactSolutionBitForBit) {
    ASSERT_EQ(size_, RecordCount * sizeof(Layer));
    int mismatches = 0;
    std::ostringstream first;
    for (int n = 0; n < RecordCount; ++n) {
        const double t = LevelTime(LevelOfRecord(n));
        for (int i = 0; i < GridSize; ++i) {
            for (int j = 0; j < GridSize; ++j) {
                const bool boundary = i == 0 || j == 0 || i == GridSize - 1 || j == GridSize - 1;
                if (n != 0 && !boundary) continue;
                const double exact = ExactModel::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), t);
                if (!SameBits(layers_[n].cell[i][j], exact) && mismatches++ == 0)
                    first << "first at record " << n << " node (" << i << "," << j << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << first.str();
}

TEST_F(ExactModelRun, InteriorOfEveryRecordIsTheExactSolutionUpToRounding) {
    ASSERT_EQ(layers_.size(), static_cast<std::size_t>(RecordCount));
    struct Place {
        double deviation = 0.0;
        int record = -1, i = -1, j = -1;
    } worst, firstOver;
    double lowest = 2.0, highest = 0.0;
    for (int n = 0; n < RecordCount; ++n) {
        const double t = LevelTime(LevelOfRecord(n));
        for (int i = 1; i < GridSize - 1; ++i) {
            for (int j = 1; j < GridSize - 1; ++j) {
                const double exact = ExactModel::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), t);
                lowest = std::fmin(lowest, exact);
                highest = std::fmax(highest, exact);
                const double deviation = std::fabs(layers_[n].cell[i][j] - exact) / Ulp;  // NaN stays NaN
                if (!(deviation <= worst.deviation) && !std::isnan(worst.deviation)) worst = {deviation, n, i, j};
                if (!(deviation <= DeviationBoundUlps) && firstOver.record < 0) firstOver = {deviation, n, i, j};
            }
        }
    }
    // The unit 2^-52 is one ulp of every value.
    EXPECT_GE(lowest, 1.0);
    EXPECT_LT(highest, 2.0);
    EXPECT_LE(worst.deviation, DeviationBoundUlps)
        << "largest: " << worst.deviation << " ulps at record " << worst.record << " node (" << worst.i << ","
        << worst.j << "); first over the bound: " << firstOver.deviation << " ulps at record " << firstOver.record
        << " node (" << firstOver.i << "," << firstOver.j << ")";
}

// What the scheme needs of the coefficients: at every step k, each interior
// node's own, once for each function, at t_(k−1) on an explicit node
// (k + i + j even) and at t_k on an implicit one. The order of the calls is
// the loops' business, so the calls are compared as a multiset. Exactness
// cannot see the parity of the passes, since both steps are exact for this
// u; the levels asked for do.
TEST_F(ExactModelRun, CoefficientsAreTakenAtEachNodesOwnLevelAndParity) {
    const auto order = [](const Evaluation& a, const Evaluation& b) {
        return std::tie(a.level, a.i, a.j) < std::tie(b.level, b.i, b.j);
    };
    std::vector<Evaluation> expected;
    for (int k = StartLevel + 1; k <= EndLevel; ++k)
        for (int i = 1; i < GridSize - 1; ++i)
            for (int j = 1; j < GridSize - 1; ++j) expected.push_back({i, j, (k + i + j) % 2 == 0 ? k - 1 : k});
    ASSERT_EQ(expected.size(), 400u * 19u * 19u);
    std::sort(expected.begin(), expected.end(), order);
    const char* names[FunctionCount] = {"a1", "a2", "b1", "b2", "f"};
    for (int function = 0; function < FunctionCount; ++function) {
        std::vector<Evaluation> got = ExactModel::evaluations[function];
        std::sort(got.begin(), got.end(), order);
        EXPECT_EQ(got.size(), expected.size()) << names[function];
        // The first place, in the order of level, row and column, where the
        // calls part from the scheme's.
        const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
        if (g != got.end() || e != expected.end()) {
            std::ostringstream where;
            if (g != got.end()) where << " called at node (" << g->i << "," << g->j << ") level " << g->level;
            if (e != expected.end()) where << " where the scheme asks node (" << e->i << "," << e->j << ") level " << e->level;
            ADD_FAILURE() << names[function] << ": first difference:" << where.str();
        }
    }
}

}  // namespace
