#pragma once

// The failure report as it arrives on standard output: "Runtime error",
// the code right-aligned in three columns, "at", eight upper-case
// hexadecimal digits, a NUL byte, CR LF; 32 bytes, nothing else.

#include <cstdint>
#include <string>

namespace wintest {

struct FailureReportBytes {
    bool wellFormed = false;  // exactly the 32 bytes of one report
    int code = -1;
    std::uint32_t place = 0;
};

FailureReportBytes ParseFailureReport(const std::string& out);

}  // namespace wintest
