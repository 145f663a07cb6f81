#pragma once

// The model problem
//   u_t = b1 u_xx + b2 u_yy + a1 u_x + a2 u_y + f
// with the exact solution u = exp(x + y + sin t). Every model function takes
// the doubles (x, y, t), works in extended precision and rounds its result to
// double. The elementary functions are a compile-time choice so that the same
// formulas can be evaluated with another implementation of exp/sin/cos.

#include "elementary/elementary.hpp"
#include "extended/extended.hpp"
#include "solver/coefficients.hpp"

struct ExtElementary {
    static Ext Exp(Ext x) { return ExtExp(x); }
    static Ext Sin(Ext x) { return ExtSin(x); }
    static Ext Cos(Ext x) { return ExtCos(x); }
    // The model's sin t and cos t: t is a double.
    static Ext Sin(double x) { return ExtSinOfDouble(x); }
    static Ext Cos(double x) { return ExtCosOfDouble(x); }
    // The same calls on many independent arguments (elementary.hpp).
    static void ExpEach(const Ext* x, Ext* y, int n) { ExtExpEach(x, y, n); }
    static void SinEach(const double* x, Ext* y, int n) { ExtSinOfDoubleEach(x, y, n); }
    static void CosEach(const double* x, Ext* y, int n) { ExtCosOfDoubleEach(x, y, n); }
};

namespace model_detail {

// An implementation's batch entry where it has one, else its scalar entry
// once per argument.
template <class Elementary>
void ExpEach(const Ext* x, Ext* y, int n) {
    if constexpr (requires { Elementary::ExpEach(x, y, n); }) {
        Elementary::ExpEach(x, y, n);
    } else {
        for (int k = 0; k < n; ++k) y[k] = Elementary::Exp(x[k]);
    }
}

template <class Elementary>
void SinEach(const double* x, Ext* y, int n) {
    if constexpr (requires { Elementary::SinEach(x, y, n); }) {
        Elementary::SinEach(x, y, n);
    } else {
        for (int k = 0; k < n; ++k) y[k] = Elementary::Sin(x[k]);
    }
}

template <class Elementary>
void CosEach(const double* x, Ext* y, int n) {
    if constexpr (requires { Elementary::CosEach(x, y, n); }) {
        Elementary::CosEach(x, y, n);
    } else {
        for (int k = 0; k < n; ++k) y[k] = Elementary::Cos(x[k]);
    }
}

}  // namespace model_detail

template <class Elementary>
struct ParabolicModel {
    // S' = sin t + (x + y), formed in extended precision, x + y first, never
    // rounded.
    static Ext ExponentExtended(double x, double y, double t) {
        const Ext sum = Ext{x} + Ext{y};
        return Elementary::Sin(t) + sum;
    }

    static double Exponent(double x, double y, double t) {
        return static_cast<double>(ExponentExtended(x, y, t));
    }

    static double ExactSolution(double x, double y, double t) {
        return static_cast<double>(Elementary::Exp(Exponent(x, y, t)));
    }

    static double CoefB1(double x, double y, double t) {
        return static_cast<double>(Elementary::Exp(ExponentExtended(x, y, t) * 2.0));
    }

    static double CoefB2(double x, double y, double t) {
        return static_cast<double>(Elementary::Exp(ExponentExtended(x, y, t) * 2.0));
    }

    // a1 = P - exp(S'), a2 = P + exp(S'), P = exp(2 S') * 2 - 1; S' is formed
    // once per call and serves both of its uses.
    static double CoefA1(double x, double y, double t) {
        const Ext s = ExponentExtended(x, y, t);
        const Ext p = Elementary::Exp(s * 2.0) * 2.0 - 1.0;
        return static_cast<double>(p - Elementary::Exp(s));
    }

    static double CoefA2(double x, double y, double t) {
        const Ext s = ExponentExtended(x, y, t);
        const Ext p = Elementary::Exp(s * 2.0) * 2.0 - 1.0;
        return static_cast<double>(p + Elementary::Exp(s));
    }

    static double SourceTerm(double x, double y, double t) {
        const Ext e = Elementary::Exp(Exponent(x, y, t));
        const Ext xTerm = Elementary::Exp(ExponentExtended(x, y, t) * 2.0) * -6.0 + 2.0;
        return static_cast<double>((Elementary::Cos(t) + xTerm) * e);
    }

    // The five coefficients of n nodes (x[k], y[k]) at time t, each value
    // bit for bit that of the functions above: every function of every node
    // makes its own calls (six sines, one cosine and eight exponentials per
    // node), and the extended arithmetic around them is theirs, operation for
    // operation. Only the order of the calls changes: the calls of a stage
    // are made for a group of nodes at once, through the batch entries, so
    // that their evaluations can run side by side.
    //
    // It stands for these five functions only: a model derived from this one
    // that replaces any of them is evaluated node by node (the solver checks
    // BatchedModel).
    using BatchedModel = ParabolicModel;
    static void CoefficientsEach(const double* x, const double* y, double t, Coefficients* c, int n) {
        constexpr int Group = 32;  // nodes per group: the stages' arrays stay on the stack
        // Per node: the sines of S' in a1, a2, b1, b2 and twice in f (its
        // Exponent and its ExponentExtended); the exponentials of 2 S' and S'
        // in a1 and a2, of 2 S' in b1 and b2, of the rounded exponent and of
        // 2 S' in f.
        constexpr int Sines = 6, Exps = 8;
        double times[Sines * Group];
        Ext sines[Sines * Group], cosines[Group], exps[Exps * Group];
        for (int first = 0; first < n; first += Group) {
            const int m = n - first < Group ? n - first : Group;
            for (int k = 0; k < Sines * m; ++k) times[k] = t;
            model_detail::SinEach<Elementary>(times, sines, Sines * m);
            model_detail::CosEach<Elementary>(times, cosines, m);
            for (int k = 0; k < m; ++k) {
                const Ext* sine = sines + Sines * k;
                Ext* e = exps + Exps * k;
                const double xk = x[first + k], yk = y[first + k];
                // S' = sin t + (x + y), formed as ExponentExtended forms it.
                const auto exponent = [&](int call) { return sine[call] + (Ext{xk} + Ext{yk}); };
                const Ext sA1 = exponent(0), sA2 = exponent(1);
                e[0] = sA1 * 2.0;
                e[1] = sA1;
                e[2] = sA2 * 2.0;
                e[3] = sA2;
                e[4] = exponent(2) * 2.0;
                e[5] = exponent(3) * 2.0;
                e[6] = Ext{static_cast<double>(exponent(4))};
                e[7] = exponent(5) * 2.0;
            }
            model_detail::ExpEach<Elementary>(exps, exps, Exps * m);
            for (int k = 0; k < m; ++k) {
                const Ext* e = exps + Exps * k;
                Coefficients& out = c[first + k];
                out.a1 = static_cast<double>((e[0] * 2.0 - 1.0) - e[1]);
                out.a2 = static_cast<double>((e[2] * 2.0 - 1.0) + e[3]);
                out.b1 = static_cast<double>(e[4]);
                out.b2 = static_cast<double>(e[5]);
                const Ext xTerm = e[7] * -6.0 + 2.0;
                out.f = static_cast<double>((cosines[k] + xTerm) * e[6]);
            }
        }
    }
};

// The problem this program solves.
using FixedProblem = ParabolicModel<ExtElementary>;
