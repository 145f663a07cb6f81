// The accurate path of exp, sin and cos and the reduction of large arguments
// for the long double functions: thin wrappers over the integer core in
// elementary_accurate_core.cpp, which works on the extended format's bits.

#include <cstdint>

#include "elementary/accurate.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {
namespace {

softelem::Bits ToBits(long double x) { return BitsOf(x); }

long double FromCore(softelem::Bits b) { return FromBits(b); }

}  // namespace

AccurateResult AccurateExp(long double x) {
    // k = nearest integer to x/ln2 (|k| <= 16447); any k within one of it
    // will do.
    const long double s = x * (kExp.invLn2Over256 * 0x1p-8L) + kShifter;
    const int64_t k = IntegerOfShifted(s);
    const CoreResult r = AccurateExpCore(ToBits(x), k);
    return {FromCore(r.value), r.decided};
}

AccurateResult AccurateSinCos(long double x, bool cosine) {
    const CoreResult r = AccurateSinCosCore(ToBits(x), cosine);
    return {FromCore(r.value), r.decided};
}

ReducedArgument ReduceLargeArgument(long double ax) {
    const CoreReduced red = ReduceCore(ToBits(ax));
    if (red.zero) return {red.quadrant, 0.0L, 0.0L};
    const Pair r = FastTwoSum(FromCore(red.hi), FromCore(red.lo));
    return red.negative ? ReducedArgument{red.quadrant, -r.hi, -r.lo}
                        : ReducedArgument{red.quadrant, r.hi, r.lo};
}

}  // namespace elementary
