#pragma once

// The records as CSV, one row a node:
//   record,level,t,i,j,x,y,u
// every number written so that it reads back as the same double.

#include <string>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

std::string EncodeNodeCsv(const std::vector<Layer>& records);

}  // namespace dsview
