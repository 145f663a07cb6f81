// The failure report: its exact bytes, and the process end it leads to.

#include <gtest/gtest.h>

#include <string>

#include "runtime/failure.hpp"
#include "runtime/process_state.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::RunInChild;

// One failure input, a code and a place, with the report text it must produce.
struct ReportCase {
    std::int32_t code;
    std::uint32_t place;
    const char* text;  // the 29 characters before the NUL
};

// Codes of one, two and three digits, right-aligned in three columns, and places that need leading
// zeros to fill eight digits, such as 0xABC giving 00000ABC.
const ReportCase ReportCases[] = {
    {0, 0x1, "Runtime error   0 at 00000001"},
    {5, 0xDEADBEEF, "Runtime error   5 at DEADBEEF"},
    {32, 0x00401A2C, "Runtime error  32 at 00401A2C"},
    {101, 0x10, "Runtime error 101 at 00000010"},
    {255, 0xFFFFFFFF, "Runtime error 255 at FFFFFFFF"},
    {200, 0xABC, "Runtime error 200 at 00000ABC"},
};

TEST(FailureReport, FormatsCodeRightAlignedAndPlaceInUpperCaseHex) {
    for (const auto& c : ReportCases) {
        // FormatFailureReport reads these shared globals and fills FailureReport, so each case
        // sets both before the call.
        PendingExitCode = c.code;
        FailurePlace = c.place;
        FormatFailureReport();
        const std::string expected(c.text, 29);
        EXPECT_EQ(std::string(FailureReport, 29), expected);
        EXPECT_EQ(FailureReport[29], '\0') << expected;
    }
    // Reset to zero because children forked by later tests inherit these globals, and the Shutdown
    // case expects no place to be set.
    PendingExitCode = 0;
    FailurePlace = 0;
}

TEST(FailureReport, HaltWritesThirtyTwoBytesAndExitsWithTheCode) {
    for (const auto& c : ReportCases) {
        const auto result = RunInChild([&] {
            ConsoleMode = true;
            HaltWithError(static_cast<std::uint8_t>(c.code), c.place);
        });
        ASSERT_TRUE(result.exited);
        // Every code here is at most 255, so it passes through the eight-bit exit status
        // unchanged.
        EXPECT_EQ(result.exitCode, c.code);
        EXPECT_EQ(result.out, std::string(c.text, 29) + std::string("\0\r\n", 3));
    }
}

TEST(FailureReport, ShutdownWithoutAPlaceIsSilentAndSucceeds) {
    const auto result = RunInChild([] {
        ConsoleMode = true;
        Shutdown();
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}

}  // namespace
