#pragma once

// One complete run of the odd-even hopscotch scheme: the initial level from
// the exact solution, levels StartLevel+1 .. EndLevel, the initial level and
// every even level written to the result file.
//
// All arithmetic is extended; a value is rounded to double exactly where it
// is stored (a Layer cell, a coefficient, the accumulator T, a model
// function's argument or result).

#include <type_traits>

#include "output/result_file.hpp"
#include "solver/coefficients.hpp"
#include "solver/constants.hpp"
#include "solver/grid.hpp"
#include "solver/layer.hpp"

namespace hopscotch_detail {

template <class Model>
Coefficients EvaluateCoefficients(double x, double y, double t) {
    Coefficients c;
    c.a1 = Model::CoefA1(x, y, t);
    c.a2 = Model::CoefA2(x, y, t);
    c.b1 = Model::CoefB1(x, y, t);
    c.b2 = Model::CoefB2(x, y, t);
    c.f = Model::SourceTerm(x, y, t);
    return c;
}

// The nodes of one pass: every interior node of one parity, row after row.
inline constexpr int PassCapacity = ((GridSize - 2) * (GridSize - 2) + 1) / 2;
struct PassNodes {
    int count = 0;
    int i[PassCapacity], j[PassCapacity];
    double x[PassCapacity], y[PassCapacity];
};

// The coefficients of all nodes of a pass at time t, before any is updated
// (they depend on the node and t alone): through the model's batch where it
// has one of its own (ParabolicModel::CoefficientsEach; a model derived from
// it, with functions of its own, inherits a batch that is not its own), else
// node after node.
template <class Model>
void EvaluateCoefficientsEach(const PassNodes& nodes, double t, Coefficients* c) {
    if constexpr (requires { requires std::is_same_v<typename Model::BatchedModel, Model>; }) {
        Model::CoefficientsEach(nodes.x, nodes.y, t, c, nodes.count);
    } else {
        for (int k = 0; k < nodes.count; ++k) c[k] = EvaluateCoefficients<Model>(nodes.x[k], nodes.y[k], t);
    }
}

// First interior column j of row i with k + i + j of the given parity (0
// even, 1 odd); the nodes of that kind follow at steps of 2.
inline int FirstColumn(int k, int i, int parity) { return ((k + i + 1) % 2 == parity) ? 1 : 2; }

inline void CollectPassNodes(PassNodes& nodes, int k, int parity) {
    nodes.count = 0;
    for (int i = 1; i < GridSize - 1; ++i) {
        for (int j = FirstColumn(k, i, parity); j < GridSize - 1; j += 2) {
            nodes.i[nodes.count] = i;
            nodes.j[nodes.count] = j;
            nodes.x[nodes.count] = NodeCoordinate(i);
            nodes.y[nodes.count] = NodeCoordinate(j);
            ++nodes.count;
        }
    }
}

template <class Model>
void FillBoundary(Layer& layer, double t) {
    constexpr int Last = GridSize - 1;
    for (int i = 0; i < GridSize; ++i) layer.cell[i][0] = Model::ExactSolution(NodeCoordinate(i), 0.0, t);
    for (int i = 0; i < GridSize; ++i) layer.cell[i][Last] = Model::ExactSolution(NodeCoordinate(i), 1.0, t);
    for (int j = 0; j < GridSize; ++j) layer.cell[0][j] = Model::ExactSolution(0.0, NodeCoordinate(j), t);
    for (int j = 0; j < GridSize; ++j) layer.cell[Last][j] = Model::ExactSolution(1.0, NodeCoordinate(j), t);
}

// Forward step at the nodes with k + i + j even, coefficients at t_(k-1),
// all of them evaluated first.
// Five partial sums, each stored in the new cell before the next is formed.
template <class Model>
void ExplicitPass(const Layer& previous, Layer& next, int k, double tPrevious) {
    const auto& o = previous.cell;
    auto& n = next.cell;
    PassNodes nodes;
    CollectPassNodes(nodes, k, 0);
    Coefficients coefficients[PassCapacity];
    EvaluateCoefficientsEach<Model>(nodes, tPrevious, coefficients);
    for (int node = 0; node < nodes.count; ++node) {
        const int i = nodes.i[node], j = nodes.j[node];
        const auto [a1, a2, b1, b2, f] = coefficients[node];
        n[i][j] = static_cast<double>((Ext{o[i + 1][j]} - o[i - 1][j]) * TimeStep * a1 / DoubleSpaceStep + o[i][j]);
        n[i][j] = static_cast<double>((Ext{o[i][j + 1]} - o[i][j - 1]) * TimeStep * a2 / DoubleSpaceStep + n[i][j]);
        n[i][j] = static_cast<double>(((Ext{o[i + 1][j]} - Ext{2.0} * o[i][j]) + o[i - 1][j]) * TimeStep * b1 /
                                          SpaceStepSquared +
                                      n[i][j]);
        n[i][j] = static_cast<double>(((Ext{o[i][j + 1]} - Ext{2.0} * o[i][j]) + o[i][j - 1]) * TimeStep * b2 /
                                          SpaceStepSquared +
                                      n[i][j]);
        n[i][j] = static_cast<double>(TimeStep * f + n[i][j]);
    }
}

// Backward step at the nodes with k + i + j odd, coefficients at t_k, all
// of them evaluated first. All four neighbours already hold level k, so the
// update is direct. The accumulator T is rounded after each term; the
// divisor stays extended.
template <class Model>
void ImplicitPass(const Layer& previous, Layer& next, int k, double t) {
    const auto& o = previous.cell;
    auto& n = next.cell;
    PassNodes nodes;
    CollectPassNodes(nodes, k, 1);
    Coefficients coefficients[PassCapacity];
    EvaluateCoefficientsEach<Model>(nodes, t, coefficients);
    for (int node = 0; node < nodes.count; ++node) {
        const int i = nodes.i[node], j = nodes.j[node];
        const auto [a1, a2, b1, b2, f] = coefficients[node];
        double acc = static_cast<double>((Ext{n[i + 1][j]} - n[i - 1][j]) * TimeStep * a1 / DoubleSpaceStep);
        acc = static_cast<double>((Ext{n[i][j + 1]} - n[i][j - 1]) * TimeStep * a2 / DoubleSpaceStep + acc);
        acc = static_cast<double>((Ext{n[i + 1][j]} + n[i - 1][j]) * TimeStep * b1 / SpaceStepSquared + acc);
        acc = static_cast<double>((Ext{n[i][j + 1]} + n[i][j - 1]) * TimeStep * b2 / SpaceStepSquared + acc);
        acc = static_cast<double>(TimeStep * f + acc);
        n[i][j] = static_cast<double>(Ext{o[i][j]} + acc);
        n[i][j] = static_cast<double>(Ext{n[i][j]} / ((Ext{b1} + b2) * DiagonalFactor + 1.0));
    }
}

}  // namespace hopscotch_detail

// Level k from level k - 1: the boundary from the exact solution at t_k, then
// the explicit and the implicit pass. `next` is rewritten completely.
template <class Model>
void AdvanceLevel(const Layer& previous, Layer& next, int k) {
    using namespace hopscotch_detail;
    const double t = LevelTime(k);
    FillBoundary<Model>(next, t);
    ExplicitPass<Model>(previous, next, k, LevelTime(k - 1));
    ImplicitPass<Model>(previous, next, k, t);
}

// The initial level from the exact solution.
template <class Model>
void FillInitialLevel(Layer& layer) {
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            layer.cell[i][j] = Model::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), StartTime);
}

template <class Model>
void SolveProblem(const char* name) {
    ResultFile file;
    Layer oldLayer;
    Layer newLayer;  // rewritten completely in every step, never cleared

    OpenResultFile(file, name, RecordSize);
    CheckIoResult();

    FillInitialLevel<Model>(oldLayer);

    WriteRecord(file, &oldLayer);
    CheckIoResult();

    for (int k = StartLevel + 1; k <= EndLevel; ++k) {
        AdvanceLevel<Model>(oldLayer, newLayer, k);
        if (k % 2 == 0) {
            WriteRecord(file, &newLayer);
            CheckIoResult();
        }
        oldLayer = newLayer;
    }

    CloseResultFile(file);
    CheckIoResult();
}
