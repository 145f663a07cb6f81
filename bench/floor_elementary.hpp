#pragma once

// Stand-ins for exp, sin and cos that cost next to nothing (each gives its
// argument back): the model and the scheme on them do all their own
// arithmetic and none of the functions', the floor below which no
// implementation of the functions can bring the run. Benchmark-only; the
// results mean nothing.

#include "extended/extended.hpp"

struct FloorElementary {
    static Ext Exp(Ext x) { return x; }
    static Ext Sin(double x) { return x; }
    static Ext Cos(double x) { return x; }
};
