#pragma once

// What a picture of a record shows, shared by `plot` and `animate`: the
// computed u, or its relative deviation |u - exact| / exact from the exact
// solution in percent; with the title and the colour-bar label that go with
// it.

#include <string>

#include "solver/layer.hpp"

namespace dsview {

enum class Shown { Solution, Error };

// The values drawn for record n.
Layer ShownValues(const Layer& record, int n, Shown shown);

// "u, record 21, level 442, t = 1.649336" or
// "relative deviation (%), record 21, ...".
std::string ShownTitle(Shown shown, int record);

const char* ShownBarLabel(Shown shown);

}  // namespace dsview
