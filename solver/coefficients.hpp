#pragma once

// The five coefficient values of one node, rounded to double, evaluated in
// the order a1, a2, b1, b2, f.
struct Coefficients {
    double a1, a2, b1, b2, f;
};
