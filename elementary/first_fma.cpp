// Detection of the processor's fused multiply-add, once at start-up.

#include "elementary/first_fma.hpp"

namespace elementary {

bool CpuHasFma() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
#elif defined(__aarch64__)
    return true;  // fused multiply-add belongs to the base instruction set
#else
    return false;  // __builtin_fma might be a library call: Dekker's products
#endif
}

bool gFirstPathUsesFma = CpuHasFma();

}  // namespace elementary
