// The C library's expl, sinl and cosl behind calls of their own. Out of line
// and in a file of their own, so that the compiler sees neither their bodies
// nor the library functions: it can neither merge a sinl and a cosl of the
// same argument into one sincosl nor fold repeated calls, and the program on
// them makes every call that ours makes.

#include "bench/libc_elementary.hpp"

#include <cmath>

long double LibcExpl(long double x) { return std::exp(x); }

long double LibcSinl(long double x) { return std::sin(x); }

long double LibcCosl(long double x) { return std::cos(x); }
