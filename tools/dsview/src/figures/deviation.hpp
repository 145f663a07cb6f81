#pragma once

// How far each record lies from the exact solution exp(x + y + sin t): the
// relative deviation 100 |u - exact| / exact at every node, in percent (the
// one unit of every table, export and picture), its largest value (and
// where) and its mean over the interior nodes. The boundary is the exact
// solution by construction, so it is left out of the mean.

#include <optional>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

struct Node {
    int i = 0;
    int j = 0;
};

struct RecordDeviation {
    int record = 0;
    int level = 0;
    double time = 0.0;
    double largest = 0.0;  // percent
    double mean = 0.0;     // percent, over the interior nodes
    // The first node, row by row, where `largest` occurs; none where the
    // record is exact.
    std::optional<Node> worst;
};

// The relative deviation of every node of record n, in percent: computed in
// the extended type and rounded to double once.
Layer RelativeDeviationPercent(const Layer& layer, int record);

RecordDeviation MeasureRecord(const Layer& layer, int record);
std::vector<RecordDeviation> MeasureRecords(const std::vector<Layer>& records);

// The mean of the records' means: the mean relative deviation over the
// interior nodes of the whole run, in percent.
double MeanOverRecords(const std::vector<RecordDeviation>& deviations);

// The record with the largest deviation (the first of equals).
const RecordDeviation& WorstRecord(const std::vector<RecordDeviation>& deviations);

}  // namespace dsview
