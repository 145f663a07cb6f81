// Built by the tests with REJECT_CASE = 0 .. 5: case 0 holds only exact
// constants and compiles; each other case must be rejected by the compiler.

#include "extended/soft_extended.hpp"

using extended::SoftExtended;

#if REJECT_CASE == 0
constexpr SoftExtended kValue = 0xc.ccccccccccccccdp-8_ext + 1.0_ext / 4.0_ext + 0x1p-16445_ext;
#elif REJECT_CASE == 1
constexpr SoftExtended kValue = 0x1.ccccccccccccccccdp-8_ext;  // 65 significant bits
#elif REJECT_CASE == 2
constexpr SoftExtended kValue = 0.05_ext;  // not a dyadic number
#elif REJECT_CASE == 3
constexpr SoftExtended kValue = 1.0_ext / 0.0_ext;  // division by zero
#elif REJECT_CASE == 4
constexpr SoftExtended kValue = 0x1p16383_ext * 2.0_ext;  // overflow
#elif REJECT_CASE == 5
constexpr SoftExtended kValue = 0x1p-16446_ext;  // below the smallest subnormal
#endif

int main() { return static_cast<int>(kValue.signExponent & 1); }
