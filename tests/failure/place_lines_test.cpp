// The place in a failure report names its line: for each build, a file
// failure at each of three checks and a floating-point trap, the place passed
// through that build's addr2line, and the file and line compared with those
// of the check (or the faulting operation) in the source. The native build
// numbers its places from its load address; its programs linked for a fixed
// address, and the static cross build, by their addresses; either is what
// addr2line takes for that program.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/failure/place_cases.hpp"
#include "tests/support/child_process.hpp"

// The cross build, when the configuration names one.
#ifndef CROSS_BUILD_DIR
#define CROSS_BUILD_NAME ""
#define CROSS_BUILD_DIR ""
#define CROSS_LAUNCHER ""
#define CROSS_ADDR2LINE ""
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildResult;
using testsupport::TempDir;
using places::Case;

struct Build {
    std::string name;
    fs::path dir;
    std::string launcher;  // empty: started as it is
    std::string addr2line;
};

std::vector<Build> Builds() {
    std::vector<Build> builds = {{"native", NATIVE_BUILD_DIR, "", NATIVE_ADDR2LINE},
                                 {"fixed_address", FIXED_ADDRESS_BUILD_DIR, "", NATIVE_ADDR2LINE}};
    if (std::string(CROSS_BUILD_DIR) != "")
        builds.push_back({CROSS_BUILD_NAME, CROSS_BUILD_DIR, CROSS_LAUNCHER, CROSS_ADDR2LINE});
    return builds;
}

ChildResult RunCase(const Build& build, const Case& c, const TempDir& dir) {
    if (c.directoryNamedDsDat) fs::create_directory(dir / "ds.dat");
    ChildOptions options;
    options.workingDirectory = dir.path();
    const long limit = c.fileSizeLimit;
    if (limit != 0)
        options.beforeExec = [limit] {
            const rlimit bytes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &bytes) != 0) ::_exit(125);
        };
    const fs::path program = build.dir / c.program;
    if (build.launcher.empty()) return testsupport::RunProgram(program, {}, options);
    return testsupport::RunProgram(build.launcher, {program.string()}, options);
}

// addr2line's lines for the place in `program`, every inlined call ("-i").
std::vector<std::string> Lines(const Build& build, const std::string& program, const std::string& place) {
    const ChildResult listing = testsupport::RunProgram(build.addr2line, {"-i", "-e", program, "0x" + place});
    return places::Addr2lineLines(listing.out);
}

void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

class PlaceLine : public ::testing::TestWithParam<Build> {};

TEST_P(PlaceLine, NamesTheLineOfTheCheckOrOperation) {
    const Build& build = GetParam();
    for (const Case& c : places::Cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ChildResult result = RunCase(build, c, dir);
        ASSERT_TRUE(result.exited);
        ASSERT_EQ(result.exitCode, c.exitCode) << result.out;
        ASSERT_EQ(result.out.size(), 32u) << result.out;
        const std::string place = result.out.substr(21, 8);

        const int line = places::ExpectedLine(SOURCE_DIR, c);
        ASSERT_GT(line, 0) << c.anchor;
        const auto lines = Lines(build, (build.dir / c.program).string(), place);
        std::string seen;
        for (const auto& l : lines) seen += l + "\n";
        EXPECT_TRUE(places::NamesLine(lines, c.file, line))
            << "place " << place << " gives\n" << seen << "expected .../" << c.file << ":" << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, PlaceLine, ::testing::ValuesIn(Builds()),
                         [](const ::testing::TestParamInfo<Build>& info) { return info.param.name; });

}  // namespace
