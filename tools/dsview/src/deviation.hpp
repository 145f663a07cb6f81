#pragma once

// How far each record lies from the exact solution exp(x + y + sin t): the
// relative deviation |u - exact| / exact at every node, its largest value
// (and where) and its mean over the interior nodes. The boundary is the exact
// solution by construction, so it is left out of the mean.

#include <vector>

#include "solver/layer.hpp"

namespace dsview {

struct RecordDeviation {
    int record = 0;
    int level = 0;
    double time = 0.0;
    double largest = 0.0;  // as a fraction, not in percent
    double mean = 0.0;     // over the interior nodes
    int worstI = 0;        // the first node, row by row, where `largest` occurs
    int worstJ = 0;
};

// The relative deviation of every node of record n.
Layer RelativeDeviation(const Layer& layer, int record);

RecordDeviation MeasureRecord(const Layer& layer, int record);
std::vector<RecordDeviation> MeasureRecords(const std::vector<Layer>& records);

// The record with the largest deviation (the first of equals).
const RecordDeviation& WorstRecord(const std::vector<RecordDeviation>& deviations);

}  // namespace dsview
