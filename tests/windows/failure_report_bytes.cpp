/*
 * Checks one 32-byte failure report against its fixed text at fixed columns and reads out its
 * decimal code and hexadecimal place. Any length, text or digit mismatch returns the default
 * report: wellFormed false, code -1 and place 0.
 */
#include "tests/windows/failure_report_bytes.hpp"

#include <cstddef>

namespace wintest {

FailureReportBytes ParseFailureReport(const std::string& out) {
    static const std::string Head = "Runtime error ";
    static const std::string Tail = std::string("\0\r\n", 3);
    FailureReportBytes report;
    // Columns: 0-13 "Runtime error ", 14-16 the code, 17-20 " at ", 21-28 the place, 29-31 NUL CR
    // LF.
    if (out.size() != 32 || out.compare(0, Head.size(), Head) != 0 || out.compare(17, 4, " at ") != 0 ||
        out.compare(29, 3, Tail) != 0)
        return report;

    // Code: columns 14-16, right-aligned, spaces to the left of the digits.
    int code = 0;
    bool digits = false;
    for (std::size_t column = 14; column <= 16; ++column) {
        const char c = out[column];
        // Spaces are skipped only before the first digit, so "  7" reads 7. In " 7 " the trailing
        // space fails the digit test, and "   " is rejected at the !digits check.
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') return report;
        code = code * 10 + (c - '0');
        digits = true;
    }
    if (!digits) return report;

    std::uint32_t place = 0;
    // Takes exactly eight upper-case hex digits, so lower case is rejected. "0040123A" gives
    // 0x0040123A, and eight nibbles fill 32 bits without overflow.
    for (std::size_t column = 21; column <= 28; ++column) {
        const char c = out[column];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return report;
        }
        place = place << 4 | digit;
    }
    report.wellFormed = true;
    report.code = code;
    report.place = place;
    return report;
}

}  // namespace wintest
