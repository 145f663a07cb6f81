// ExtExp, ExtSin and ExtCos for the software extended type: the integer
// evaluations of soft_exp.cpp and soft_trig.cpp, which give the x87
// functions' results and exceptions bit for bit. An exception they report is
// raised here, inside the function, as the x87 raises it inside its own.

#include "solver/elementary.hpp"
#include "solver/soft_elementary.hpp"
#include "solver/soft_float_exceptions.hpp"

namespace {

// Out of line, so that the place of a trap lies in the function that called
// it.
[[gnu::noinline]] void RaiseFrom(unsigned flags) {
    softfp::detail::Raise(flags, __builtin_return_address(0));
}

inline softelem::Bits BitsOf(Ext x) { return {x.significand, x.signExponent}; }

// Inexact, raised by nearly every call, is not recorded: nothing reads it,
// and it would cost a call each time.
inline Ext Finish(const softelem::Result& r) {
    if ((r.flags & ~static_cast<unsigned>(softelem::FlagInexact)) != 0) RaiseFrom(r.flags);
    return Ext::FromBits(r.value.significand, r.value.signExponent);
}

}  // namespace

Ext ExtExp(Ext x) { return Finish(softelem::SoftExp(BitsOf(x))); }
Ext ExtSin(Ext x) { return Finish(softelem::SoftSin(BitsOf(x))); }
Ext ExtCos(Ext x) { return Finish(softelem::SoftCos(BitsOf(x))); }
Ext ExtSinOfDouble(double x) { return ExtSin(Ext{x}); }
Ext ExtCosOfDouble(double x) { return ExtCos(Ext{x}); }
