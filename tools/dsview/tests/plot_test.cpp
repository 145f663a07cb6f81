// The heat map decodes back with libpng at the expected size, with the
// colour map's ends where the field has its extremes.

#include <gtest/gtest.h>

#include <png.h>

#include "src/pictures/colour_map.hpp"
#include "src/pictures/heat_map.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
using dsview::HeatMapLayout;
using dsview::Rgb;
using dsview::Viridis;

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<png_byte> rgb;
    Rgb at(int x, int y) const {
        const png_byte* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    // The colour drawn for node (i, j).
    Rgb node(int i, int j) const {
        return at(HeatMapLayout::Left + i * HeatMapLayout::Cell + HeatMapLayout::Cell / 2,
                  HeatMapLayout::Top + (20 - j) * HeatMapLayout::Cell + HeatMapLayout::Cell / 2);
    }
};

Decoded DecodePng(const std::filesystem::path& path) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    d.ok = true;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

class Plot : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(file, CompleteRunBytes()); }
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "ds.dat";
};

TEST_F(Plot, LastRecordSolution) {
    const auto run = RunDsview({"plot", file.string(), "-o", (dir / "u.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Decoded png = DecodePng(dir / "u.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, HeatMapLayout::Width);
    EXPECT_EQ(png.height, HeatMapLayout::Height);
    // u = exp(x + y + sin t) is smallest at (0,0) and largest at (1,1).
    EXPECT_EQ(png.node(0, 0), Viridis(0.0));
    EXPECT_EQ(png.node(20, 20), Viridis(1.0));
    EXPECT_NE(png.node(10, 10), Viridis(0.0));
    EXPECT_NE(png.node(10, 10), Viridis(1.0));
    // The colour bar runs from the high end at the top to the low end below.
    const int barX = HeatMapLayout::BarLeft + HeatMapLayout::BarWidth / 2;
    EXPECT_EQ(png.at(barX, HeatMapLayout::Top), Viridis(1.0));
    EXPECT_EQ(png.at(barX, HeatMapLayout::Top + HeatMapLayout::Plot - 1), Viridis(0.0));
}

TEST_F(Plot, ErrorOfTheWorstRecord) {
    const auto run =
        RunDsview({"plot", file.string(), "-o", (dir / "e.png").string(), "--record", "21", "--show", "error"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Decoded png = DecodePng(dir / "e.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.node(3, 3), Viridis(1.0));  // the worst node
    EXPECT_EQ(png.node(0, 0), Viridis(0.0));  // the boundary is exact
}

TEST_F(Plot, FieldWithoutContrastAndRecordOutOfRange) {
    // Record 0 is exact: its error field is zero everywhere.
    const auto flat = RunDsview({"plot", file.string(), "-o", (dir / "z.png").string(), "--record", "0", "--show", "error"});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    const Decoded png = DecodePng(dir / "z.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.node(0, 0), png.node(10, 10));

    const auto beyond = RunDsview({"plot", file.string(), "-o", (dir / "b.png").string(), "--record", "201"});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(beyond.err, "dsview: " + file.string() + ": has no record 201 (it holds 201 records, 0 to 200)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
}

// Finite values so far out that their relative deviation, in percent,
// overflows: the pictures still come out.
TEST(PlotExtreme, DeviationBeyondTheDoubleRange) {
    testsupport::TempDir dir;
    std::string bytes = ExactRecordsBytes(3);
    SetCell(bytes, 2, 4, 4, 1.7e308);
    SetCell(bytes, 2, 5, 5, -1.7e308);
    SetCell(bytes, 1, 6, 6, 1e300);
    WriteBytes(dir / "ds.dat", bytes);
    const std::string file = (dir / "ds.dat").string();
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"plot", file, "-o", (dir / "u.png").string()},
             {"plot", file, "-o", (dir / "e.png").string(), "--show", "error"},
             {"history", file, "-o", (dir / "h.svg").string()},
             {"error", file},
         }) {
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments[0] << ": " << run.err;
    }
    const Decoded png = DecodePng(dir / "e.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.node(4, 4), Viridis(1.0));
    EXPECT_EQ(png.node(5, 5), Viridis(1.0));
}

}  // namespace
