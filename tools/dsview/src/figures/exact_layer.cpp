/*
 * Builds the exact field of a record at its time by calling FixedProblem::ExactSolution at the
 * NodeCoordinate of each index; record 0 takes StartTime, and any other record takes the LevelTime
 * of its level.
 */
#include "src/figures/exact_layer.hpp"

#include "solver/grid.hpp"
#include "solver/model.hpp"

namespace dsview {

double RecordTime(int record) { return record == 0 ? StartTime : LevelTime(LevelOfRecord(record)); }

Layer ExactLayer(int record) {
    const double t = RecordTime(record);
    Layer exact{};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            exact.cell[i][j] = FixedProblem::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), t);
    return exact;
}

}  // namespace dsview
