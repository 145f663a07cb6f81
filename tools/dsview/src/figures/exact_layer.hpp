#pragma once

// The exact solution exp(x + y + sin t) on the grid of a record, computed by
// the program's own model function, so boundary cells can be compared bit
// for bit.

#include "solver/layer.hpp"

namespace dsview {

// The time of record n: the time of its level, StartTime for record 0.
double RecordTime(int record);

Layer ExactLayer(int record);

}  // namespace dsview
