#pragma once

// Which variant of the double-double first path the ladders use: the one
// with fused multiply-adds where the processor has them (detected once, when
// the program starts), Dekker's products elsewhere. Both give the same
// results; the tests select each in turn.

// The fused variants are compiled for FMA: on x86 with the target attribute
// (the rest of the program assumes SSE2 only); elsewhere the base
// instruction set has it.
#if defined(__x86_64__) || defined(__i386__)
#define HOPSCOTCH_FMA_TARGET [[gnu::target("fma")]]
#else
#define HOPSCOTCH_FMA_TARGET
#endif

namespace elementary {

// True where the processor executes FMA instructions.
bool CpuHasFma();

// The variant in use; the tests set it (a fused variant only where
// CpuHasFma()). Read on every call, never changed by the program itself.
extern bool gFirstPathUsesFma;

}  // namespace elementary
