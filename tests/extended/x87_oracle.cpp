/*
 * Runs one x87 operation per call on the host FPU and returns its result together with the
 * exception bits it raised. Each routine loads the default control word and clears the exception
 * flags with FNCLEX before it loads its operands, so the status word read at the end holds only
 * that operation's exceptions. Operands and results pass through memory in the ten-byte format,
 * which is why SoftExtended's layout must match the static_assert below. Every routine pops what
 * it pushed, so it leaves the register stack empty.
 */
#include "tests/extended/x87_oracle.hpp"

#if defined(SOFT_EXTENDED_HAVE_X87)

#include <cstddef>
#include <cstring>

namespace extended_test {

// The first ten bytes of a SoftExtended are the x87's memory format.
static_assert(offsetof(SoftExtended, significand) == 0 && offsetof(SoftExtended, signExponent) == 8);

constexpr std::uint16_t kDefaultControl = 0x037f;

X87Value X87Apply(Op op, SoftExtended a, SoftExtended b) {
    // Zeroed so that any bytes past the ten FSTPT writes are defined; the value is then rebuilt
    // from its two fields by Make.
    SoftExtended r{};
    std::uint16_t sw;
    const std::uint16_t cw = kDefaultControl;
// Loading b and then a puts a in st(0) and b in st(1), so each instruction computes st(0) = a op
// b. FSTPT pops the result into r, and FSTP pops b.
#define X87_BINARY(insn)                                                                                 \
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" insn                          \
                     " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[sw]"                      \
                     : [r] "=m"(r), [sw] "=m"(sw)                                                        \
                     : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)                                              \
                     : "st", "st(1)")
    switch (op) {
        case Op::Add: X87_BINARY("fadd"); break;
        case Op::Subtract: X87_BINARY("fsub"); break;
        case Op::Multiply: X87_BINARY("fmul"); break;
        default: X87_BINARY("fdiv"); break;
    }
#undef X87_BINARY
    return {Make(r.significand, r.signExponent), sw & kStatusFlags};
}

X87Double X87ToDouble(SoftExtended x) {
    double d;
    std::uint16_t sw;
    const std::uint16_t cw = kDefaultControl;
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[x]\n\tfstpl %[d]\n\tfnstsw %[sw]"
                     : [d] "=m"(d), [sw] "=m"(sw)
                     : [x] "m"(x), [cw] "m"(cw)
                     : "st");
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return {bits, sw & kStatusFlags};
}

X87Value X87FromDouble(double d) {
    SoftExtended r{};
    std::uint16_t sw;
    const std::uint16_t cw = kDefaultControl;
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldl %[d]\n\tfstpt %[r]\n\tfnstsw %[sw]"
                     : [r] "=m"(r), [sw] "=m"(sw)
                     : [d] "m"(d), [cw] "m"(cw)
                     : "st");
    return {Make(r.significand, r.signExponent), sw & kStatusFlags};
}

// FISTTP always truncates, whatever the rounding field says; a NaN or an out-of-range value stores
// the integer indefinite and raises invalid.
X87Integer X87ToInt64(SoftExtended x) {
    std::int64_t v;
    std::uint16_t sw;
    const std::uint16_t cw = kDefaultControl;
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[x]\n\tfisttpll %[v]\n\tfnstsw %[sw]"
                     : [v] "=m"(v), [sw] "=m"(sw)
                     : [x] "m"(x), [cw] "m"(cw)
                     : "st");
    return {v, sw & kStatusFlags};
}

X87Integer X87Compare(SoftExtended a, SoftExtended b) {
    std::uint16_t sw;
    const std::uint16_t cw = kDefaultControl;
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfucompp\n\tfnstsw %[sw]"
                     : [sw] "=m"(sw)
                     : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)
                     : "st", "st(1)");
    // Keeps the condition bits C3, C2 and C0: all three mean unordered, C3 alone equal, C0 alone
    // less, none greater. For example, 0x0100 gives order 0.
    const unsigned c = sw & 0x4500u;
    const int order = c == 0x4500u ? 3 : c == 0x4000u ? 2 : c == 0x0100u ? 0 : 1;  // unordered, equal, less, greater
    return {order, sw & kStatusFlags};
}

}  // namespace extended_test

#endif
