// The out-of-line paths of SoftExtended: every operand and result the inline
// paths leave out, by the general arithmetic of soft_extended_core.hpp. Each
// records the flags the operation raised and traps for an enabled one, with
// its own return address as the place: the caller's code, right after the
// call that the inline path made for the expression.

#include "extended/soft_extended.hpp"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define EXTENDED_RETURN_ADDRESS() _ReturnAddress()
#else
#define EXTENDED_RETURN_ADDRESS() __builtin_return_address(0)
#endif

namespace extended::detail {

namespace {

// Only results that raised something pay for the call.
inline void Deliver(unsigned flags, const void* place) {
    if (flags != 0) Raise(flags, place);
}

}  // namespace

void AddSlow(SoftExtended a, SoftExtended b, SoftExtended* result) {
    const Outcome o = Add(BitsOf(a), BitsOf(b), false);
    *result = SoftExtended::FromBits(o.value);
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void SubtractSlow(SoftExtended a, SoftExtended b, SoftExtended* result) {
    const Outcome o = Add(BitsOf(a), BitsOf(b), true);
    *result = SoftExtended::FromBits(o.value);
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void MultiplySlow(SoftExtended a, SoftExtended b, SoftExtended* result) {
    const Outcome o = Multiply(BitsOf(a), BitsOf(b));
    *result = SoftExtended::FromBits(o.value);
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void DivideSlow(SoftExtended a, SoftExtended b, SoftExtended* result) {
    const Outcome o = Divide(BitsOf(a), BitsOf(b));
    *result = SoftExtended::FromBits(o.value);
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void FromDoubleSlow(std::uint64_t bits, SoftExtended* result) {
    const Outcome o = FromDouble(bits);
    *result = SoftExtended::FromBits(o.value);
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void ToDoubleSlow(SoftExtended x, std::uint64_t* result) {
    const DoubleOutcome o = ToDouble(BitsOf(x));
    *result = o.bits;
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void ToInt64Slow(SoftExtended x, std::int64_t* result) {
    const IntegerOutcome o = ToInt64Truncated(BitsOf(x));
    *result = o.value;
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

void CompareSlow(SoftExtended a, SoftExtended b, Order* result) {
    const CompareOutcome o = Compare(BitsOf(a), BitsOf(b));
    *result = o.order;
    Deliver(o.flags, EXTENDED_RETURN_ADDRESS());
}

// Never called: reaching a call in constant evaluation is the error.
void ConstantRaisedException() {}
void LiteralNotExact() {}

}  // namespace extended::detail
