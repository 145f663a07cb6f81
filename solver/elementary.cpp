#include "solver/elementary.hpp"

#include <cmath>

// Interim version on the C library; to be replaced by our own correctly
// rounded functions.

namespace {
constexpr long double TrigLimit = 9223372036854775808.0L;  // 2^63
}

long double ExtExp(long double x) { return std::exp(x); }

long double ExtSin(long double x) {
    if (std::fabs(x) >= TrigLimit) return 0.0L;
    return std::sin(x);
}

long double ExtCos(long double x) {
    if (std::fabs(x) >= TrigLimit) return 0.0L;
    return std::cos(x);
}
