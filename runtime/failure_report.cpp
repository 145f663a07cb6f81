// The one-line failure report: "Runtime error", the code right-aligned in
// columns 14-16, "at" and the place as eight upper-case hexadecimal digits,
// then a NUL byte.

#include <cstdint>
#include <cstring>

#include "runtime/failure.hpp"
#include "runtime/process_state.hpp"
#include "platform/platform.hpp"

namespace {

constexpr char ReportTemplate[FailureReportSize] = "Runtime error     at 00000000";
constexpr int CodeLastColumn = 16;
constexpr int PlaceLastColumn = 28;
constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr char LineBreak[2] = {'\r', '\n'};

}  // namespace

void FormatFailureReport() {
    std::memcpy(FailureReport, ReportTemplate, FailureReportSize);

    // Decimal digits from the right, at least one, so code 0 shows as "0".
    // The code is in 0..255 after every failure; the column guard keeps any
    // other value inside the field.
    auto code = static_cast<std::uint32_t>(PendingExitCode);
    int column = CodeLastColumn;
    do {
        FailureReport[column--] = static_cast<char>('0' + code % 10);
        code /= 10;
    } while (code != 0 && column >= 14);

    // Hexadecimal digits of the place from the right; the template's zeros
    // stay to the left.
    std::uint32_t place = FailurePlace;
    column = PlaceLastColumn;
    while (place != 0) {
        FailureReport[column--] = HexDigits[place & 0xF];
        place >>= 4;
    }
}

void WriteFailureReport() {
    if (!ConsoleMode) return;  // no message-box channel in a console program
    std::uint32_t written = 0;
    platform::WriteFile(platform::StandardOutput(), FailureReport, FailureReportSize, written);
    platform::WriteFile(platform::StandardOutput(), LineBreak, sizeof LineBreak, written);
}
