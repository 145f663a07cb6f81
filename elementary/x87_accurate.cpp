// The accurate path of exp, sin and cos and the reduction of large arguments
// for the x87 ladder's long doubles: thin wrappers over the 288-bit path in
// accurate.cpp, which works on the extended format's bits.

#include <cstdint>

#include "elementary/accurate.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_pair.hpp"
#include "elementary/x87_tables.hpp"
#include "extended/long_double.hpp"

namespace elementary {

AccurateResult AccurateExp(long double x) {
    // k = nearest integer to x/ln2 (|k| <= 16447); any k within one of it
    // will do.
    const long double s = x * (kX87Exp.invLn2Over256 * 0x1p-8L) + kShifter;
    const int64_t k = IntegerOfShifted(s);
    return AccurateExpCore(extended::BitsOf(x), k);
}

AccurateResult AccurateSinCos(long double x, bool cosine) { return AccurateSinCosCore(extended::BitsOf(x), cosine); }

ReducedArgument ReduceLargeArgument(long double ax) {
    const CoreReduced red = ReduceCore(extended::BitsOf(ax));
    if (red.zero) return {red.quadrant, 0.0L, 0.0L};
    const Pair r = FastTwoSum(extended::FromBits(red.hi), extended::FromBits(red.lo));
    return red.negative ? ReducedArgument{red.quadrant, -r.hi, -r.lo}
                        : ReducedArgument{red.quadrant, r.hi, r.lo};
}

}  // namespace elementary
