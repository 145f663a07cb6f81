#include "runtime/fpu_environment.hpp"

namespace {

// MXCSR: rounding to nearest, flush-to-zero and denormals-are-zero off,
// masks set for denormal (bit 8), underflow (bit 11) and precision (bit 12);
// invalid (7), zero divide (9) and overflow (10) unmasked.
constexpr std::uint32_t SseControl = (1u << 8) | (1u << 11) | (1u << 12);

}  // namespace

void ResetFpu() {
    const std::uint16_t control = FpuControlWord;
    asm volatile(
        "fninit\n\t"
        "fwait\n\t"
        "fldcw %0"
        :
        : "m"(control));
    std::uint32_t sse = SseControl;
    asm volatile("ldmxcsr %0" : : "m"(sse));
}

std::uint16_t CurrentFpuControlWord() {
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}
