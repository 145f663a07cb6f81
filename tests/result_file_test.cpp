// The result-file writer: IoResult codes, the check that turns them into the
// run-time error, standard output for an empty name, and long names.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/process_state.hpp"
#include "output/io_result.hpp"
#include "output/little_endian_doubles.hpp"
#include "output/result_file.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::ChildOptions;
using testsupport::RunInChild;
using testsupport::TempDir;

// The program never clears IoResult; every case starts from 0 and reports
// the value it ends with.
template <class Body>
std::int32_t IoResultAfter(Body body) {
    IoResult = 0;
    body();
    return IoResult;
}

const std::vector<char> Record(3528, '\x5A');

TEST(ResultFile, WriterCodesOnAFileThatIsNotOpen) {
    TempDir dir;
    const std::string name = (dir / "ds.dat").string();
    ResultFile file;

    EXPECT_EQ(IoResultAfter([&] {
                  OpenResultFile(file, name.c_str(), 3528);
                  WriteRecord(file, Record.data());
                  CloseResultFile(file);
              }),
              0);
    EXPECT_EQ(std::filesystem::file_size(name), 3528u);

    EXPECT_EQ(IoResultAfter([&] { WriteRecord(file, Record.data()); }), 5);   // write after close
    EXPECT_EQ(IoResultAfter([&] { CloseResultFile(file); }), 103);            // second close
    EXPECT_EQ(std::filesystem::file_size(name), 3528u);

    // A failed operation's code stays while later operations succeed.
    EXPECT_EQ(IoResultAfter([&] {
                  CloseResultFile(file);
                  OpenResultFile(file, name.c_str(), 3528);
                  WriteRecord(file, Record.data());
                  CloseResultFile(file);
              }),
              103);
}

TEST(ResultFile, CreationFailureLeavesThePlatformCodeAndAClosedFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "ds.dat");
    ResultFile file;
    EXPECT_EQ(IoResultAfter([&] { OpenResultFile(file, (dir / "ds.dat").c_str(), 3528); }), 5);
    EXPECT_FALSE(file.open);
    EXPECT_EQ(IoResultAfter([&] { OpenResultFile(file, (dir / "missing" / "ds.dat").c_str(), 3528); }), 3);
}

// The low 8 bits of the code, except that a failure never ends with exit
// code 0: a code whose low 8 bits are 0 ends with 29, the code of a failure
// the program's numbering has no code for.
TEST(ResultFile, CheckReportsTheLowEightBitsAndNeverZero) {
    struct Case {
        std::int32_t ioResult;
        int exitCode;
        const char* prefix;
    };
    const Case cases[] = {
        {5, 5, "Runtime error   5 at "},
        {267, 11, "Runtime error  11 at "},
        {300, 44, "Runtime error  44 at "},
        {256, 29, "Runtime error  29 at "},
        {512, 29, "Runtime error  29 at "},
        {-256, 29, "Runtime error  29 at "},
        {29, 29, "Runtime error  29 at "},
    };
    for (const auto& c : cases) {
        const auto result = RunInChild([&] {
            ConsoleMode = true;
            IoResult = c.ioResult;
            CheckIoResult();
            ::_exit(99);  // not reached
        });
        ASSERT_TRUE(result.exited) << c.ioResult;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.ioResult;
        ASSERT_EQ(result.out.size(), 32u) << c.ioResult;
        EXPECT_EQ(result.out.substr(0, 21), c.prefix);
        EXPECT_NE(result.out.substr(21, 8), "00000000");  // a place is always shown
        EXPECT_EQ(result.out.substr(29), std::string("\0\r\n", 3));
    }
    // A zero IoResult returns.
    const auto passed = RunInChild([] { CheckIoResult(); });
    EXPECT_EQ(passed.exitCode, 0);
    EXPECT_EQ(passed.out, "");
}

TEST(ResultFile, EmptyNameWritesTheRecordsToStandardOutput) {
    TempDir dir;
    ChildOptions options;
    options.workingDirectory = dir.path();
    const auto result = RunInChild(
        [] {
            ResultFile file;
            OpenResultFile(file, "", 3528);
            WriteRecord(file, Record.data());
            WriteRecord(file, Record.data());
            CloseResultFile(file);
            // Standard output stays open and usable.
            WriteRecord(file, Record.data());
            ::_exit(IoResult == 0 && file.open ? 0 : 1);
        },
        options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string(3 * 3528, '\x5A'));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ResultFile, NameOfTheFullCapacityIsStoredWholeAndALongerOneIsRefused) {
    TempDir dir;
    // Build a relative name of exactly 259 characters out of short directories.
    ChildOptions options;
    options.workingDirectory = dir.path();
    std::string name;
    while (name.size() + 51 < 259) name += std::string(50, 'd') + "/";
    std::filesystem::create_directories(dir.path() / name);
    name += std::string(259 - name.size(), 'f');
    ASSERT_EQ(name.size(), 259u);

    const auto fits = RunInChild(
        [&] {
            ResultFile file;
            OpenResultFile(file, name.c_str(), 3528);
            WriteRecord(file, Record.data());
            CloseResultFile(file);
            ::_exit(IoResult == 0 && std::string(file.name) == name ? 0 : 1);
        },
        options);
    EXPECT_EQ(fits.exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 3528u);

    const std::string longer = name + "g";
    ResultFile file;
    EXPECT_EQ(IoResultAfter([&] { OpenResultFile(file, (dir.path() / longer).c_str(), 3528); }), 206);
    EXPECT_FALSE(file.open);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / longer));
}

// The file's byte order, whatever the host's: each double least significant
// byte first. (A big-endian host writes every record through this copy; a
// little-endian one writes the grid's own bytes, which are the same.)
TEST(ResultFile, DoublesGoOutLeastSignificantByteFirst) {
    struct Case {
        double value;
        unsigned char bytes[8];
    };
    const Case cases[] = {
        {1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {-2.5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}},
        {0x1.0123456789abcp+1, {0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12, 0x00, 0x40}},
        {4.9406564584124654e-324, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    double values[4];
    unsigned char expected[sizeof values];
    for (std::size_t n = 0; n < 4; ++n) {
        values[n] = cases[n].value;
        std::memcpy(expected + 8 * n, cases[n].bytes, 8);
    }
    unsigned char out[sizeof values + 1];
    out[sizeof values] = 0xEE;  // one byte beyond: left alone
    CopyDoublesLittleEndian(values, out, 4);
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
    EXPECT_EQ(out[sizeof values], 0xEE);
    if constexpr (HostStoresDoublesLittleEndian) {
        EXPECT_EQ(std::memcmp(values, expected, sizeof expected), 0);
    }
}

}  // namespace
