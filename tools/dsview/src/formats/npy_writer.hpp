#pragma once

// The records as a numpy .npy file (format version 1.0): a little-endian
// float64 array of shape (records, 21, 21), C order, so that array[n, i, j]
// is node (i, j) of record n, bit for bit.

#include <string>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

std::string EncodeNpy(const std::vector<Layer>& records);

}  // namespace dsview
