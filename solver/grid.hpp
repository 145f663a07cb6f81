#pragma once

// Node coordinates and level times: the extended product of the integer
// index and the extended step, rounded to double.

#include "solver/constants.hpp"

inline double NodeCoordinate(int i) {
    return static_cast<double>(static_cast<Ext>(i) * SpaceStep);
}

inline double LevelTime(int k) {
    return static_cast<double>(static_cast<Ext>(k) * TimeStep);
}

// Record n of the result file holds level StartLevel + 2n.
inline constexpr int RecordCount = (EndLevel - StartLevel) / 2 + 1;

inline constexpr int LevelOfRecord(int record) { return StartLevel + 2 * record; }
