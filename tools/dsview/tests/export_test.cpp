// The exports carry the file's values bit for bit: numpy reads the .npy as it
// is, the CSV numbers read back exactly, and the VTK collection lists every
// record with its time.

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <regex>

#include <sys/stat.h>

#include "solver/grid.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

// Record 0 is timed at StartTime; every later record takes the time of its level. The CSV and PVD
// checks both get their expected times from here.
double RecordTimeOf(int n) { return n == 0 ? StartTime : LevelTime(LevelOfRecord(n)); }

// This compares the 64-bit patterns rather than using ==, so 0.0 and -0.0 count as different
// values. That makes each check an exact round trip, not just a numeric match.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

class Export : public ::testing::Test {
protected:
    // Each test starts from a fresh copy of the complete run, written into its own temporary
    // directory.
    void SetUp() override { WriteBytes(file, CompleteRunBytes()); }
    testsupport::ChildResult Run(const std::string& format, const std::filesystem::path& out) {
        return RunDsview({"export", file.string(), "--format", format, "-o", out.string()});
    }
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "ds.dat";
};

// numpy's own reader: shape, dtype and every bit.
testsupport::ChildResult NumpyLoad(const std::filesystem::path& npy, const std::filesystem::path& raw) {
    // The script prints four things: the shape, the dtype string, the C-contiguity flag, and
    // whether the array's raw bytes equal the .dat file. So the .npy data section must be the .dat
    // file byte for byte.
    const std::string script =
        "import sys, numpy\n"
        "a = numpy.load(sys.argv[1])\n"
        "raw = open(sys.argv[2], 'rb').read()\n"
        "print(a.shape, a.dtype.str, a.flags['C_CONTIGUOUS'], a.tobytes() == raw)\n";
    return testsupport::RunProgram(NUMPY_PYTHON, {"-c", script, npy.string(), raw.string()});
}

TEST_F(Export, NumpyLoadsTheArrayBitForBit) {
    const auto run = Run("npy", dir / "u.npy");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto load = NumpyLoad(dir / "u.npy", file);
    ASSERT_EQ(load.exitCode, 0) << load.err;
    // A record is 21 x 21 little-endian doubles, that is 441 * 8 = 3528 bytes. The complete run
    // holds 201 such records.
    EXPECT_EQ(load.out, "(201, 21, 21) <f8 True True\n");

    // A failed run's whole records give a shorter array.
    WriteBytes(dir / "short.dat", CompleteRunBytes().substr(0, 3 * 3528));
    // The short file is exactly 3 * 3528 bytes, which is three whole records.
    ASSERT_EQ(RunDsview({"export", (dir / "short.dat").string(), "--format", "npy", "-o", (dir / "s.npy").string()})
                  .exitCode,
              0);
    // The same byte comparison holds for the short file, whose array has 3 records.
    EXPECT_EQ(NumpyLoad(dir / "s.npy", dir / "short.dat").out, "(3, 21, 21) <f8 True True\n");
}

TEST_F(Export, CsvRowsReadBackExactly) {
    const auto run = Run("csv", dir / "u.csv");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(testsupport::ReadFileBytes(dir / "u.csv"));
    // One header row plus one row per node per record: 201 * 441 = 88641 data rows.
    ASSERT_EQ(lines.size(), 1u + 201u * 441u);
    EXPECT_EQ(lines[0], "record,level,t,i,j,x,y,u");
    const std::string& bytes = CompleteRunBytes();
    // k starts at 1 to skip the header. The loop nesting puts j fastest, then i, then the record,
    // which is the row order the CSV must have.
    std::size_t k = 1;
    for (int n = 0; n < 201; ++n)
        for (int i = 0; i < 21; ++i)
            for (int j = 0; j < 21; ++j, ++k) {
                const std::string& line = lines[k];
                // strtol and strtod take a char** end pointer, and p is only read through it. Each
                // p + 1 steps over the comma the previous field stopped on.
                char* p = const_cast<char*>(line.c_str());
                const long record = std::strtol(p, &p, 10);
                const long level = std::strtol(p + 1, &p, 10);
                const double t = std::strtod(p + 1, &p);
                const long ci = std::strtol(p + 1, &p, 10);
                const long cj = std::strtol(p + 1, &p, 10);
                const double x = std::strtod(p + 1, &p);
                const double y = std::strtod(p + 1, &p);
                const double u = std::strtod(p + 1, &p);
                // The row must end right after u, with no extra field or trailing text.
                ASSERT_EQ(*p, '\0') << line;
                // Record n is level 400 + 2n. For example, record 200 is level 800.
                ASSERT_TRUE(record == n && level == 400 + 2 * n && ci == i && cj == j) << line;
                ASSERT_TRUE(SameBits(t, RecordTimeOf(n))) << line;
                ASSERT_TRUE(SameBits(x, NodeCoordinate(i)) && SameBits(y, NodeCoordinate(j))) << line;
                ASSERT_TRUE(SameBits(u, CellValue(bytes, n, i, j))) << line;
            }
}

// A VTK series puts a file for each record beside OUT: OUT that is a device
// or a FIFO is refused before anything is written, and no record file lands
// in its directory.
TEST_F(Export, VtkSeriesNeedsARegularFileAsItsOutput) {
    // A FIFO in the test's own directory, made with mode 0600.
    const std::filesystem::path fifo = dir / "pipe.pvd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& out : {std::filesystem::path("/dev/null"), fifo}) {
        const auto run = Run("vtk", out);
        // Exit code 2 means the output was refused.
        EXPECT_EQ(run.exitCode, 2) << out;
        EXPECT_NE(run.err.find("must name a regular file"), std::string::npos) << run.err;
        // The first record file sits beside OUT as stem + "_000.vti". For /dev/null that is
        // /dev/null_000.vti; for pipe.pvd it is pipe_000.vti.
        std::filesystem::path first = out;
        first.replace_filename(out.stem().string() + "_000.vti");
        EXPECT_FALSE(std::filesystem::exists(first)) << first;
    }
}

TEST_F(Export, VtkCollectionListsEveryRecordWithItsTime) {
    // A subdirectory of its own, so the series_*.vti files can be checked by name.
    std::filesystem::create_directory(dir / "vtk");
    const auto run = Run("vtk", dir / "vtk" / "series.pvd");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string pvd = testsupport::ReadFileBytes(dir / "vtk" / "series.pvd");
    EXPECT_NE(pvd.find("<VTKFile type=\"Collection\""), std::string::npos);
    // Capture 1 is the timestep text and capture 2 is the file name. The group and part attributes
    // are fixed.
    const std::regex dataSet("<DataSet timestep=\"([^\"]+)\" group=\"\" part=\"0\" file=\"([^\"]+)\"/>");
    int n = 0;
    for (auto it = std::sregex_iterator(pvd.begin(), pvd.end(), dataSet); it != std::sregex_iterator(); ++it, ++n) {
        char name[32];
        // Record files are zero-padded to three digits. For example, record 7 is series_007.vti.
        std::snprintf(name, sizeof name, "series_%03d.vti", n);
        EXPECT_EQ((*it)[2].str(), name);
        // The timestep text must parse back to the exact bits of the record's time.
        EXPECT_TRUE(SameBits(std::strtod((*it)[1].str().c_str(), nullptr), RecordTimeOf(n))) << (*it)[1].str();
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "vtk" / name)) << name;
    }
    EXPECT_EQ(n, 201);
    // No file past the last record: 201 records use indices 000 to 200.
    EXPECT_FALSE(std::filesystem::exists(dir / "vtk" / "series_201.vti"));

    // One record in full: structured points 21 x 21, spacing 0.05, its time,
    // and u with x running fastest.
    const std::string vti = testsupport::ReadFileBytes(dir / "vtk" / "series_200.vti");
    // 21 nodes per axis give the extent 0 to 20, and 20 * 0.05 spans 0 to 1.
    EXPECT_NE(vti.find("<ImageData WholeExtent=\"0 20 0 20 0 0\" Origin=\"0 0 0\" Spacing=\"0.05 0.05 0.05\">"),
              std::string::npos);
    // Unlike u, the time is matched here as fixed text.
    EXPECT_NE(vti.find("Name=\"TimeValue\" NumberOfTuples=\"1\" format=\"ascii\">3.14159265359<"), std::string::npos);
    const auto begin = vti.find("Name=\"u\" format=\"ascii\">");
    ASSERT_NE(begin, std::string::npos);
    // Parsing starts just past the '>' that closes the u DataArray's opening tag.
    const char* p = vti.c_str() + vti.find('>', begin) + 1;
    // j is the outer loop and i the inner one, so x (i) runs fastest in the array.
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) {
            char* end = nullptr;
            const double u = std::strtod(p, &end);
            // If end equals p, no number was read, meaning the array holds fewer than 441 values.
            ASSERT_NE(end, p);
            ASSERT_TRUE(SameBits(u, CellValue(CompleteRunBytes(), 200, i, j))) << i << "," << j;
            p = end;
        }
    // After the 441 values, only spaces and newlines may come before </DataArray>, so no extra
    // values are present.
    EXPECT_EQ(std::string(p).find_first_not_of(" \n"), std::string(p).find("</DataArray>"));
    EXPECT_NE(vti.find("Name=\"relative_deviation_percent\""), std::string::npos);
}

}  // namespace
