// The model's coefficients of many nodes at once (CoefficientsEach, which the
// solver's passes use) against its five functions node by node: the same
// doubles, bit for bit, at every batch length around the size of its groups,
// and the same calls of exp, sin and cos, argument for argument, counted as a
// multiset (nothing shared between nodes, nothing left out).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "solver/grid.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Nodes of the grid in a scattered order, so that neighbours in a batch
// differ in both coordinates.
void Nodes(int n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int k = 0; k < n; ++k) {
        x.push_back(NodeCoordinate(1 + (7 * k) % (GridSize - 2)));
        y.push_back(NodeCoordinate(1 + (11 * k + k / 19) % (GridSize - 2)));
    }
}

TEST(CoefficientsEach, EqualTheFunctionsNodeByNodeAtEveryLength) {
    using Model = FixedProblem;
    int differences = 0;
    for (const int level : {StartLevel, 401, 600, EndLevel}) {
        const double t = LevelTime(level);
        for (int n = 0; n <= 70; ++n) {
            std::vector<double> x, y;
            Nodes(n, x, y);
            std::vector<Coefficients> c(static_cast<std::size_t>(n) + 1);
            c[static_cast<std::size_t>(n)] = {-1.0, -2.0, -3.0, -4.0, -5.0};
            Model::CoefficientsEach(x.data(), y.data(), t, c.data(), n);
            for (int k = 0; k < n; ++k) {
                const Coefficients& got = c[static_cast<std::size_t>(k)];
                const double want[5] = {Model::CoefA1(x[k], y[k], t), Model::CoefA2(x[k], y[k], t),
                                        Model::CoefB1(x[k], y[k], t), Model::CoefB2(x[k], y[k], t),
                                        Model::SourceTerm(x[k], y[k], t)};
                const double have[5] = {got.a1, got.a2, got.b1, got.b2, got.f};
                for (int f = 0; f < 5; ++f)
                    if (!SameBits(have[f], want[f]) && ++differences <= 5)
                        ADD_FAILURE() << "level " << level << " batch of " << n << " node " << k << " coefficient "
                                      << f << ": " << have[f] << " instead of " << want[f];
            }
            const Coefficients& past = c[static_cast<std::size_t>(n)];
            EXPECT_TRUE(past.a1 == -1.0 && past.a2 == -2.0 && past.b1 == -3.0 && past.b2 == -4.0 && past.f == -5.0)
                << "batch of " << n << " wrote past its end";
        }
    }
    EXPECT_EQ(differences, 0);
}

// exp, sin and cos that record each call: the function and its argument's
// bits.
struct Call {
    int function;  // 0 exp, 1 sin, 2 cos
    long double argument;
    auto Key() const {
        unsigned char bits[10];
        std::memcpy(bits, &argument, sizeof bits);
        return std::make_tuple(function, std::vector<unsigned char>(bits, bits + 10));
    }
};
std::vector<Call> calls;

struct RecordingElementary {
    static Ext Exp(Ext x) {
        calls.push_back({0, x});
        return ExtExp(x);
    }
    static Ext Sin(double x) {
        calls.push_back({1, x});
        return ExtSinOfDouble(x);
    }
    static Ext Cos(double x) {
        calls.push_back({2, x});
        return ExtCosOfDouble(x);
    }
};

std::vector<std::tuple<int, std::vector<unsigned char>>> Sorted(const std::vector<Call>& v) {
    std::vector<std::tuple<int, std::vector<unsigned char>>> keys;
    for (const Call& c : v) keys.push_back(c.Key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(CoefficientsEach, MakesTheCallsOfTheFunctionsNodeByNode) {
    using Model = ParabolicModel<RecordingElementary>;
    const double t = LevelTime(523);
    for (const int n : {1, 5, 32, 33, 70}) {
        std::vector<double> x, y;
        Nodes(n, x, y);
        calls.clear();
        for (int k = 0; k < n; ++k) {
            Model::CoefA1(x[k], y[k], t);
            Model::CoefA2(x[k], y[k], t);
            Model::CoefB1(x[k], y[k], t);
            Model::CoefB2(x[k], y[k], t);
            Model::SourceTerm(x[k], y[k], t);
        }
        const std::vector<Call> scalar = calls;
        calls.clear();
        std::vector<Coefficients> c(static_cast<std::size_t>(n));
        Model::CoefficientsEach(x.data(), y.data(), t, c.data(), n);
        EXPECT_EQ(scalar.size(), static_cast<std::size_t>(15 * n));
        EXPECT_EQ(calls.size(), scalar.size()) << "batch of " << n;
        EXPECT_TRUE(Sorted(calls) == Sorted(scalar)) << "batch of " << n;
    }
}

// A model derived from the fixed problem with one function of its own: the
// passes must call that function, not the batch it inherits.
struct OwnB1 : FixedProblem {
    static double CoefB1(double, double, double) { return 0.25; }
};

TEST(CoefficientsEach, PassesUseTheBatchOnlyOfTheModelThatDefinesIt) {
    hopscotch_detail::PassNodes nodes;
    hopscotch_detail::CollectPassNodes(nodes, 601, 1);
    ASSERT_EQ(nodes.count, 181);
    const double t = LevelTime(601);
    std::vector<Coefficients> fixed(static_cast<std::size_t>(nodes.count)), own(fixed.size());
    hopscotch_detail::EvaluateCoefficientsEach<FixedProblem>(nodes, t, fixed.data());
    hopscotch_detail::EvaluateCoefficientsEach<OwnB1>(nodes, t, own.data());
    for (int k = 0; k < nodes.count; ++k) {
        const Coefficients& f = fixed[static_cast<std::size_t>(k)];
        const Coefficients& o = own[static_cast<std::size_t>(k)];
        EXPECT_TRUE(SameBits(f.b1, FixedProblem::CoefB1(nodes.x[k], nodes.y[k], t))) << "node " << k;
        EXPECT_EQ(o.b1, 0.25) << "node " << k;
        EXPECT_TRUE(SameBits(o.a1, f.a1) && SameBits(o.a2, f.a2) && SameBits(o.b2, f.b2) && SameBits(o.f, f.f))
            << "node " << k;
    }
}

}  // namespace
