#include "tests/soft_builds/i686_target.hpp"

#include "tests/windows/i386_execution.hpp"

namespace i686target {

std::string Launcher() { return i386exec::RunsNatively() ? "" : QEMU_I386; }

// qemu-i386 raises no x87 or SSE exception, and it delivers the
// general-protection fault of a privileged instruction without its trap
// number (-1, not 13), which the program then takes for an access
// violation. Its integer division by zero, access violation, stack overflow
// and illegal instruction arrive as the processor's do.
std::string SkippedFaults() {
    if (i386exec::RunsNatively()) return "";
    const std::string noX87 = ": qemu-i386 raises no x87 exception|";
    return "Overflow" + noX87 + "OverflowAtStart" + noX87 + "DivideByZero" + noX87 + "Invalid" + noX87 +
           "StackFault" + noX87 + "StoreOverflowBeforeWrite" + noX87 +
           "SseDivideByZero: qemu-i386 raises no SSE exception|"
           "QuietExceptions: qemu-i386 raises no x87 or SSE exception, so masked ones show nothing|"
           "PrivilegedInstruction: qemu-i386 gives its general-protection fault no trap number (-1, not 13), "
           "so the program reports an access violation (216, not 218)";
}

}  // namespace i686target
