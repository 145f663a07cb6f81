#pragma once

// Exponential, sine and cosine of an extended (64-bit significand) argument
// with an extended result. Sine and cosine take radians; an argument of
// magnitude 2^63 or more gives 0.0 for both.

#include "solver/extended.hpp"

Ext ExtExp(Ext x);
Ext ExtSin(Ext x);
Ext ExtCos(Ext x);

// sin and cos of a double argument: the same results as ExtSin and ExtCos of
// the (exact) extended value; the argument arrives in a register.
Ext ExtSinOfDouble(double x);
Ext ExtCosOfDouble(double x);
