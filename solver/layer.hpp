#pragma once

// One time level of the grid: 21 × 21 doubles, [i][j] with i the x index and
// j the y index, row after row. The record layout of the result file is this
// object's bytes.

#include "solver/constants.hpp"

struct Layer {
    double cell[GridSize][GridSize];
};

static_assert(sizeof(Layer) == RecordSize, "a Layer is exactly one record");
