// An output that cannot be written ends the command with one line naming the
// output path and why.

#include <gtest/gtest.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

TEST(OutputPath, UnwritableOutputsAreReported) {
    testsupport::TempDir dir;
    const std::string file = (dir / "ds.dat").string();
    WriteBytes(file, ExactRecordsBytes(4));
    std::filesystem::create_directory(dir / "taken");

    struct Target {
        std::string path;
        std::string reported;  // the path named in the message
        const char* reason;
    };
    const std::string missing = (dir / "no-such-dir" / "out").string();
    std::vector<Target> targets = {
        {missing, missing, "No such file or directory"},
        {(dir / "taken").string(), (dir / "taken").string(), "Is a directory"},
    };
    // A device that is always full: the failure comes at the write, not the
    // open. Only where it exists (writing there would otherwise make a file).
    if (std::filesystem::is_character_file("/dev/full"))
        targets.push_back({"/dev/full", "/dev/full", "No space left on device"});
    const std::vector<std::vector<std::string>> commands = {
        {"export", file, "--format", "npy", "-o"},
        {"export", file, "--format", "csv", "-o"},
        {"plot", file, "-o"},
        {"history", file, "-o"},
    };
    for (const Target& target : targets)
        for (auto arguments : commands) {
            arguments.push_back(target.path);
            SCOPED_TRACE(arguments[0] + " " + arguments[2] + " -o " + target.path);
            const auto run = RunDsview(arguments);
            EXPECT_EQ(run.exitCode, 1);
            const auto lines = Lines(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_EQ(lines[0].rfind("dsview: " + target.reported + ": cannot ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(target.reason), std::string::npos) << lines[0];
        }

    // The VTK series fails at its first record file, and names it.
    const auto vtk = RunDsview({"export", file, "--format", "vtk", "-o", missing + ".pvd"});
    EXPECT_EQ(vtk.exitCode, 1);
    EXPECT_EQ(vtk.err, "dsview: " + missing + "_000.vti: cannot create output file: No such file or directory\n");
}

}  // namespace
