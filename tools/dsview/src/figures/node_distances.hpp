#pragma once

// The distance in ulps between two files at every node of one record, as a
// field to picture.

#include "solver/layer.hpp"
#include "src/reading/result_data.hpp"

namespace dsview {

// UlpDistance of the two files' values at each node of `record` (as a
// double, exact below 2^53), 0 where not both files hold the node's value.
Layer UlpDistancesOfRecord(const ResultContents& a, const ResultContents& b, int record);

}  // namespace dsview
