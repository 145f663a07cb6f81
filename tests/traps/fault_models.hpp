#pragma once

// Fault-injecting variants of the fixed problem, for the trap tests. Each
// model is the fixed problem with one model function replaced: it computes
// exactly what the fixed problem computes until the run reaches a chosen
// point, and there raises one kind of fault. A fault program runs the whole
// program over one of them (fault_program.cpp, FAULT_KIND names the model).
//
// Plain C++ in the program's extended type Ext and a few lines of GNU inline
// assembly (x87, privileged and illegal instructions), so the same models
// build for every target of the program; a model whose fault the target
// cannot raise (an x87 or SSE trap where the software extended type
// computes, an x86 instruction on arm64) is not built there. Expectations,
// below the models, says what each program must end with and where it
// applies; test drivers iterate over it.

#include "solver/grid.hpp"
#include "solver/model.hpp"

// Out of line, opaque to the optimizer, and left alone by the sanitizers
// (which would report a division by zero or a null store themselves).
#if defined(__clang__)
#define FAULT_SITE __attribute__((noinline, no_sanitize("address", "undefined")))
#else
#define FAULT_SITE __attribute__((noipa, no_sanitize("address", "undefined")))
#endif

namespace faults {

// Most models fault at this level. Its boundary is the first thing computed
// for it, so the records of levels 400 to 420 are in ds.dat and no more.
inline constexpr int FaultLevel = 421;
inline constexpr int RecordsBeforeFaultLevel = 11;

// Values the compiler cannot see through.
inline Ext Opaque(Ext v) {
    asm volatile("" : "+m"(v));
    return v;
}
inline double OpaqueDouble(double v) {
    volatile double x = v;
    return x;
}
inline int OpaqueInt(int v) {
    volatile int x = v;
    return x;
}

// The faulting instructions, each in a function of its own so that the
// place of the trap can be checked against the function's address range.
// The test drivers look the functions up by these names.

// 10^600 fits the extended format; storing it as a double overflows. The
// x87 traps only at the next floating-point instruction, after the return.
FAULT_SITE inline double OverflowSite(Ext big) { return static_cast<double>(big * big); }

FAULT_SITE inline double DivideByZeroSite(Ext n, Ext d) { return static_cast<double>(n / d); }

// 0/0: invalid operation.
FAULT_SITE inline double InvalidSite(Ext zero) { return static_cast<double>(zero / zero); }

#if defined(__i386__) || defined(__x86_64__)
#define FAULTS_X86 1
#endif

#if FAULTS_X86
// Nine loads into the eight x87 registers: a fault of the register stack,
// which the x87 reports as an invalid operation.
FAULT_SITE inline double StackFaultSite() {
    asm volatile(
        "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
        "fld1\n\t"
        "fwait" ::
            : "memory");
    return 0.0;
}

// Double arithmetic outside the x87 (SSE2) traps under the same policy.
FAULT_SITE inline double SseDivideByZeroSite(double n, double d) { return n / d; }

FAULT_SITE inline double IntegerDivideByZeroSite(int n, int d) { return n / d; }
#endif

FAULT_SITE inline double AccessViolationSite(double* nowhere) {
    *static_cast<volatile double*>(nowhere) = 1.0;
    return 0.0;
}

// Recursion without end, each frame holding some stack.
inline volatile int recursionLimit = -1;  // never reached
FAULT_SITE inline double StackOverflowSite(int depth) {
    volatile char pad[512];
    pad[depth % sizeof pad] = static_cast<char>(depth);
    if (depth == recursionLimit) return 0.0;
    return StackOverflowSite(depth + 1) + pad[(depth + 1) % sizeof pad];
}

#if FAULTS_X86
FAULT_SITE inline double PrivilegedInstructionSite() {
    asm volatile("hlt" ::: "memory");
    return 0.0;
}
#endif

FAULT_SITE inline double IllegalInstructionSite() {
#if FAULTS_X86
    asm volatile("ud2" ::: "memory");
#elif defined(__aarch64__)
    asm volatile("udf #0" ::: "memory");
#elif defined(__riscv)
    asm volatile("unimp" ::: "memory");
#elif defined(__s390x__)
    asm volatile(".hword 0" ::: "memory");  // opcode 0: no instruction
#else
    __builtin_trap();
#endif
    return 0.0;
}

// Underflow to zero, a denormal result, a denormal operand and an inexact
// result, in the extended type and in double arithmetic; all masked.
// Nothing of it reaches the computation.
FAULT_SITE inline void QuietExceptionsSite() {
    volatile double sink;
    const Ext tiny = Opaque(Ext{1e-300});
    sink = static_cast<double>(tiny * tiny);            // underflows to 0
    sink = static_cast<double>(tiny * 1e-10);           // a denormal double
    const Ext denormal = OpaqueDouble(4.9e-324);
    sink = static_cast<double>(denormal * 3.0);         // denormal operand
    sink = static_cast<double>(Opaque(Ext{1.0}) / 3.0);  // inexact
    const double d = OpaqueDouble(1e-300);
    sink = d * d;                                      // underflow in double arithmetic
    sink = OpaqueDouble(4.9e-324) * 3.0;               // denormal operand and result
    (void)sink;
}

// The fixed problem whose exact solution at `Level` raises the fault of
// `Fault` instead: the first thing computed for a level is its boundary (the
// initial level: all of it).
template <class Fault, int Level = FaultLevel>
struct FaultAtLevel : FixedProblem {
    static double ExactSolution(double x, double y, double t) {
        if (t == LevelTime(Level)) return Fault::Raise();
        return FixedProblem::ExactSolution(x, y, t);
    }
};

struct RaiseOverflow {
    static double Raise() { return OverflowSite(Opaque(Ext{1e300})); }
};
struct RaiseDivideByZero {
    static double Raise() { return DivideByZeroSite(Opaque(Ext{1.0}), Opaque(Ext{0.0})); }
};
struct RaiseInvalid {
    static double Raise() { return InvalidSite(Opaque(Ext{0.0})); }
};
#if FAULTS_X86
struct RaiseStackFault {
    static double Raise() { return StackFaultSite(); }
};
struct RaiseSseDivideByZero {
    static double Raise() { return SseDivideByZeroSite(OpaqueDouble(1.0), OpaqueDouble(0.0)); }
};
struct RaiseIntegerDivideByZero {
    static double Raise() { return IntegerDivideByZeroSite(OpaqueInt(1), OpaqueInt(0)); }
};
struct RaisePrivilegedInstruction {
    static double Raise() { return PrivilegedInstructionSite(); }
};
#endif
struct RaiseAccessViolation {
    static double Raise() {
        double* volatile nowhere = nullptr;
        return AccessViolationSite(nowhere);
    }
};
struct RaiseStackOverflow {
    static double Raise() { return StackOverflowSite(0); }
};
struct RaiseIllegalInstruction {
    static double Raise() { return IllegalInstructionSite(); }
};

using Overflow = FaultAtLevel<RaiseOverflow>;
using OverflowAtStart = FaultAtLevel<RaiseOverflow, StartLevel>;  // before the first record
using DivideByZero = FaultAtLevel<RaiseDivideByZero>;
using Invalid = FaultAtLevel<RaiseInvalid>;
#if FAULTS_X86
using StackFault = FaultAtLevel<RaiseStackFault>;
using SseDivideByZero = FaultAtLevel<RaiseSseDivideByZero>;
using IntegerDivideByZero = FaultAtLevel<RaiseIntegerDivideByZero>;
using PrivilegedInstruction = FaultAtLevel<RaisePrivilegedInstruction>;
#endif
using AccessViolation = FaultAtLevel<RaiseAccessViolation>;
using StackOverflow = FaultAtLevel<RaiseStackOverflow>;
using IllegalInstruction = FaultAtLevel<RaiseIllegalInstruction>;

// The solver's own last store before level 800 goes out overflows: the node
// (19, 18) is the last one the implicit pass updates at level 800, and its
// coefficients and source there make the final division give about 4e308,
// beyond the double range. The x87 holds the exception pending until its next
// waiting instruction, and no floating-point work follows before the record
// is written: unless the writer raises it first, level 800 would go out with
// the stale value of that cell and the run would end with 0.
struct StoreOverflowBeforeWrite : FixedProblem {
    static bool AtLastNode(double x, double y, double t) {
        return t == LevelTime(EndLevel) && x == NodeCoordinate(19) && y == NodeCoordinate(18);
    }
    // The divisor (b1 + b2) * DiagonalFactor + 1 becomes 0.001.
    static double CoefB1(double x, double y, double t) {
        if (AtLastNode(x, y, t)) return static_cast<double>(Ext{-0.999} / (Ext{2.0} * DiagonalFactor));
        return FixedProblem::CoefB1(x, y, t);
    }
    static double CoefB2(double x, double y, double t) {
        if (AtLastNode(x, y, t)) return static_cast<double>(Ext{-0.999} / (Ext{2.0} * DiagonalFactor));
        return FixedProblem::CoefB2(x, y, t);
    }
    // The accumulated value before the division becomes about 4e305.
    static double SourceTerm(double x, double y, double t) {
        if (AtLastNode(x, y, t)) return 1e308;
        return FixedProblem::SourceTerm(x, y, t);
    }
};

// Masked exceptions in every model function call of level 421; the run
// completes and its file is that of the fixed problem.
struct QuietExceptions : FixedProblem {
    static double SourceTerm(double x, double y, double t) {
        if (t == LevelTime(FaultLevel)) QuietExceptionsSite();
        return FixedProblem::SourceTerm(x, y, t);
    }
};

// Where a model's fault can be raised: everywhere, only where the x87 and
// SSE units trap (the x87 builds; the software extended type leaves the
// hardware's floating-point exceptions masked), only on x86 processors.
enum class Needs { Nothing, X87Traps, X86 };

// What each fault program must end with.
struct Expectation {
    const char* kind;     // the model, and the program's name after "fault_"
    int exitCode;         // also the code in the report; 0: no report
    int records;          // whole records left in ds.dat
    const char* siteName;  // the function the place lies in; nullptr: not checked
    Needs needs = Needs::Nothing;
};

inline constexpr Expectation Expectations[] = {
    {"Overflow", 205, RecordsBeforeFaultLevel, "faults::OverflowSite"},
    {"OverflowAtStart", 205, 0, "faults::OverflowSite"},
    {"DivideByZero", 200, RecordsBeforeFaultLevel, "faults::DivideByZeroSite"},
    {"Invalid", 207, RecordsBeforeFaultLevel, "faults::InvalidSite"},
    {"StackFault", 207, RecordsBeforeFaultLevel, "faults::StackFaultSite", Needs::X87Traps},
    {"SseDivideByZero", 200, RecordsBeforeFaultLevel, "faults::SseDivideByZeroSite", Needs::X87Traps},
    {"IntegerDivideByZero", 200, RecordsBeforeFaultLevel, "faults::IntegerDivideByZeroSite", Needs::X86},
    {"AccessViolation", 216, RecordsBeforeFaultLevel, "faults::AccessViolationSite"},
    {"StackOverflow", 202, RecordsBeforeFaultLevel, "faults::StackOverflowSite"},
    {"PrivilegedInstruction", 218, RecordsBeforeFaultLevel, "faults::PrivilegedInstructionSite", Needs::X86},
    {"IllegalInstruction", 255, RecordsBeforeFaultLevel, "faults::IllegalInstructionSite"},
    {"StoreOverflowBeforeWrite", 205, RecordCount - 1, nullptr},
    {"QuietExceptions", 0, RecordCount, nullptr},
};

// Whether a model applies to a target with or without x87 traps and an x86
// processor.
constexpr bool AppliesTo(const Expectation& e, bool x87Traps, bool x86) {
    switch (e.needs) {
        case Needs::X87Traps:
            return x87Traps;
        case Needs::X86:
            return x86;
        default:
            return true;
    }
}

}  // namespace faults
