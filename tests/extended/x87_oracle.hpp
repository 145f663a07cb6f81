#pragma once

// The x87 itself as the oracle, where the host has one: each operation in
// inline assembly between FNCLEX and FNSTSW, under the default control word
// (64-bit precision, nearest, every exception masked). Test-only code.

#include <cfloat>
#include <cstdint>

#include "tests/extended/support.hpp"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && (defined(__GNUC__) || defined(__clang__))
#define SOFT_EXTENDED_HAVE_X87 1

namespace extended_test {

constexpr unsigned kStatusFlags = 0x3f;  // the six exception bits of the status word

struct X87Value {
    SoftExtended value;
    unsigned status;
};

struct X87Double {
    std::uint64_t bits;
    unsigned status;
};

struct X87Integer {
    std::int64_t value;
    unsigned status;
};

X87Value X87Apply(Op op, SoftExtended a, SoftExtended b);
X87Double X87ToDouble(SoftExtended x);  // FSTP to a 64-bit cell
X87Value X87FromDouble(double d);       // FLD of a 64-bit cell
X87Integer X87ToInt64(SoftExtended x);  // FISTTP: truncation, as a C cast
// FUCOMPP: value 0 less, 1 greater, 2 equal, 3 unordered.
X87Integer X87Compare(SoftExtended a, SoftExtended b);

}  // namespace extended_test

#endif
