// Detection of the processor's fused multiply-add, once at start-up.

#include "solver/elementary_cpu.hpp"

namespace elementary {

bool CpuHasFma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}

bool gFirstPathUsesFma = CpuHasFma();

}  // namespace elementary
