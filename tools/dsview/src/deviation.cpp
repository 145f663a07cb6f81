/*
 * Measures each record against ExactLayer of the same record. RelativeDeviation gives the per-node
 * field, MeasureRecord reduces it to an interior mean and the largest value with its node,
 * MeasureRecords numbers records by their position in the vector, and WorstRecord picks the record
 * with the largest value.
 */
#include "src/deviation.hpp"

#include <cmath>

#include "solver/grid.hpp"
#include "src/exact_layer.hpp"

namespace dsview {

Layer RelativeDeviation(const Layer& layer, int record) {
    const Layer exact = ExactLayer(record);
    Layer deviation{};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            deviation.cell[i][j] = std::fabs(layer.cell[i][j] - exact.cell[i][j]) / exact.cell[i][j];
    return deviation;
}

RecordDeviation MeasureRecord(const Layer& layer, int record) {
    const Layer deviation = RelativeDeviation(layer, record);
    RecordDeviation result;
    result.record = record;
    result.level = LevelOfRecord(record);
    result.time = RecordTime(record);
    double sum = 0.0;
    for (int i = 1; i < GridSize - 1; ++i)
        for (int j = 1; j < GridSize - 1; ++j) sum += deviation.cell[i][j];
    // The divisor is the count of interior nodes the loops above visit; with GridSize 5 that is 3
    // x 3 = 9.
    result.mean = sum / ((GridSize - 2) * (GridSize - 2));
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            if (deviation.cell[i][j] > result.largest) {
                result.largest = deviation.cell[i][j];
                result.worstI = i;
                result.worstJ = j;
            }
    return result;
}

std::vector<RecordDeviation> MeasureRecords(const std::vector<Layer>& records) {
    std::vector<RecordDeviation> result;
    result.reserve(records.size());
    for (std::size_t n = 0; n < records.size(); ++n) result.push_back(MeasureRecord(records[n], static_cast<int>(n)));
    return result;
}

const RecordDeviation& WorstRecord(const std::vector<RecordDeviation>& deviations) {
    std::size_t worst = 0;
    for (std::size_t n = 1; n < deviations.size(); ++n)
        if (deviations[n].largest > deviations[worst].largest) worst = n;
    // at() throws std::out_of_range when deviations is empty.
    return deviations.at(worst);
}

}  // namespace dsview
