// Start-up with standard output closed: the result file must not take
// descriptor 1, or a failure report would be appended to the records.
// Shown with the writer and the failure path themselves, in a child.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/failure.hpp"
#include "runtime/process_state.hpp"
#include "output/result_file.hpp"
#include "platform/platform.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::ChildOptions;
using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::RunInChild;
using testsupport::StdoutMode;
using testsupport::TempDir;

constexpr std::uint32_t RecordSize = 3528;

// Opens ds.dat, writes one record and fails; gives what the run left.
ChildResult WriteARecordAndFail(const TempDir& dir, bool prepareProcess) {
    ChildOptions options;
    options.workingDirectory = dir.path();
    options.stdoutMode = StdoutMode::Closed;
    return RunInChild(
        [prepareProcess] {
            if (prepareProcess) platform::PrepareProcess();
            ConsoleMode = true;
            static ResultFile file;
            static char record[RecordSize];
            for (std::uint32_t n = 0; n < RecordSize; ++n) record[n] = static_cast<char>(n);
            OpenResultFile(file, "ds.dat", RecordSize);
            WriteRecord(file, record);
            HaltWithError(7, 0x1234);
        },
        options);
}

TEST(StandardDescriptors, ResultFileNeverBecomesStandardOutput) {
    std::string record(RecordSize, '\0');
    for (std::uint32_t n = 0; n < RecordSize; ++n) record[n] = static_cast<char>(n);

    {
        // Without the start-up step the fault is real: the report lands in
        // the result file behind the record.
        TempDir dir;
        const ChildResult result = WriteARecordAndFail(dir, false);
        ASSERT_TRUE(result.exited);
        ASSERT_EQ(ReadFileBytes(dir / "ds.dat").size(), RecordSize + 32u)
            << "descriptor 1 was not reused; this test shows nothing";
    }

    TempDir dir;
    const ChildResult result = WriteARecordAndFail(dir, true);
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(ReadFileBytes(dir / "ds.dat"), record);
}

}  // namespace
