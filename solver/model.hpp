#pragma once

// The model problem
//   u_t = b1 u_xx + b2 u_yy + a1 u_x + a2 u_y + f
// with the exact solution u = exp(x + y + sin t). Every model function takes
// the doubles (x, y, t), works in extended precision and rounds its result to
// double. The elementary functions are a compile-time choice so that the same
// formulas can be evaluated with another implementation of exp/sin/cos.

#include "elementary/elementary.hpp"
#include "extended/extended.hpp"

struct ExtElementary {
    static Ext Exp(Ext x) { return ExtExp(x); }
    static Ext Sin(Ext x) { return ExtSin(x); }
    static Ext Cos(Ext x) { return ExtCos(x); }
    // The model's sin t and cos t: t is a double.
    static Ext Sin(double x) { return ExtSinOfDouble(x); }
    static Ext Cos(double x) { return ExtCosOfDouble(x); }
};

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
};

// The problem this program solves.
using FixedProblem = ParabolicModel<ExtElementary>;
