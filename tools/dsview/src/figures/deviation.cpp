/*
 * Measures records against ExactLayer in percent, keeping differences, sums and means in the
 * extended type Ext and rounding to double only when a value leaves it. RelativeDeviationPercent
 * gives the per-node field; MeasureRecord finds the interior mean and the largest node in one
 * pass; MeasureRecords numbers records by position; MeanOverRecords averages their means;
 * WorstRecord picks the largest.
 */
#include "src/figures/deviation.hpp"

#include "extended/extended.hpp"
#include "solver/grid.hpp"
#include "src/figures/exact_layer.hpp"

namespace dsview {

namespace {

// 100 |u - exact| / exact in the extended type: the difference of two
// doubles this close is exact there, and so is its product with 100.
Ext DeviationPercent(double u, double exact) {
    // Subtracting the smaller value from the larger keeps the difference non-negative without
    // taking an absolute value in Ext.
    const Ext difference = u >= exact ? Ext{u} - Ext{exact} : Ext{exact} - Ext{u};
    return difference * Ext{100.0} / Ext{exact};
}

}  // namespace

Layer RelativeDeviationPercent(const Layer& layer, int record) {
    const Layer exact = ExactLayer(record);
    Layer deviation{};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            deviation.cell[i][j] = static_cast<double>(DeviationPercent(layer.cell[i][j], exact.cell[i][j]));
    return deviation;
}

RecordDeviation MeasureRecord(const Layer& layer, int record) {
    const Layer exact = ExactLayer(record);
    RecordDeviation result;
    result.record = record;
    result.level = LevelOfRecord(record);
    result.time = RecordTime(record);
    Ext sum{0.0};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            const Ext deviation = DeviationPercent(layer.cell[i][j], exact.cell[i][j]);
            const double rounded = static_cast<double>(deviation);
            // Only nodes off all four edges are summed, matching the (GridSize - 2)^2 divisor
            // below.
            if (i != 0 && i != GridSize - 1 && j != 0 && j != GridSize - 1) sum += deviation;
            // The comparison uses the rounded value, so largest equals what
            // RelativeDeviationPercent gives at that node. Strict > keeps the first node on ties
            // and leaves worst empty when every deviation is 0.
            if (rounded > result.largest) {
                result.largest = rounded;
                result.worst = Node{i, j};
            }
        }
    result.mean = static_cast<double>(sum / Ext{static_cast<double>((GridSize - 2) * (GridSize - 2))});
    return result;
}

std::vector<RecordDeviation> MeasureRecords(const std::vector<Layer>& records) {
    std::vector<RecordDeviation> result;
    result.reserve(records.size());
    for (std::size_t n = 0; n < records.size(); ++n) result.push_back(MeasureRecord(records[n], static_cast<int>(n)));
    return result;
}

double MeanOverRecords(const std::vector<RecordDeviation>& deviations) {
    Ext sum{0.0};
    for (const RecordDeviation& d : deviations) sum += Ext{d.mean};
    return static_cast<double>(sum / Ext{static_cast<double>(deviations.size())});
}

const RecordDeviation& WorstRecord(const std::vector<RecordDeviation>& deviations) {
    std::size_t worst = 0;
    for (std::size_t n = 1; n < deviations.size(); ++n)
        if (deviations[n].largest > deviations[worst].largest) worst = n;
    // at() throws std::out_of_range when deviations is empty.
    return deviations.at(worst);
}

}  // namespace dsview
