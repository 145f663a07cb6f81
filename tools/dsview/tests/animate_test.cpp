// dsview animate: the GIF is read back by gifsicle (frame count, screen,
// loop, delay) and frames expanded by gifsicle are decoded with giflib to
// see the one colour scale over the whole run.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <regex>

#include "src/pictures/colour_map.hpp"
#include "src/pictures/heat_map.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
using dsview::HeatMapLayout;
using dsview::Rgb;
using dsview::Viridis;

testsupport::ChildResult Gifsicle(const std::vector<std::string>& arguments) {
    return testsupport::RunProgram(GIFSICLE_PROGRAM, arguments);
}

// One frame as it shows on screen, decoded with giflib.
struct Frame {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
    Rgb node(int i, int j) const {
        return at(HeatMapLayout::Left + i * HeatMapLayout::Cell + HeatMapLayout::Cell / 2,
                  HeatMapLayout::Top + (20 - j) * HeatMapLayout::Cell + HeatMapLayout::Cell / 2);
    }
};

// gifsicle --unoptimize makes frame `index` a whole picture of its own.
Frame ExpandedFrame(const std::filesystem::path& gif, int index, const std::filesystem::path& scratch) {
    Frame f;
    std::string frame = "#";
    frame += std::to_string(index);
    const auto run = Gifsicle({"--unoptimize", gif.string(), frame, "-o", scratch.string()});
    if (run.exitCode != 0) return f;
    int error = 0;
    GifFileType* file = DGifOpenFileName(scratch.c_str(), &error);
    if (file == nullptr) return f;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount == 1) {
        const SavedImage& image = file->SavedImages[0];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        f.width = image.ImageDesc.Width;
        f.height = image.ImageDesc.Height;
        for (int k = 0; k < f.width * f.height; ++k) {
            const GifColorType c = map->Colors[image.RasterBits[k]];
            f.pixels.push_back(Rgb{c.Red, c.Green, c.Blue});
        }
        f.ok = image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0;
    }
    DGifCloseFile(file, &error);
    return f;
}

class Animate : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(GIFSICLE_PROGRAM).empty()) GTEST_SKIP() << "gifsicle is not installed (Debian: gifsicle)";
        WriteBytes(file, CompleteRunBytes());
    }
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "ds.dat";
};

TEST_F(Animate, OneFramePerRecordThatLoops) {
    struct Case {
        std::vector<std::string> options;
        const char* delay;
    };
    const Case cases[] = {
        {{}, "delay 0.10s"},
        {{"--show", "error", "--fps", "25"}, "delay 0.04s"},
        {{"--fps", "3"}, "delay 0.33s"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"animate", file.string(), "-o", (dir / "run.gif").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = RunDsview(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto info = Gifsicle({"--info", (dir / "run.gif").string()});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        SCOPED_TRACE(info.out.substr(0, 400));
        EXPECT_NE(info.out.find(" 201 images\n"), std::string::npos);
        EXPECT_NE(info.out.find("logical screen " + std::to_string(HeatMapLayout::Width) + "x" +
                                std::to_string(HeatMapLayout::Height)),
                  std::string::npos);
        EXPECT_NE(info.out.find("loop forever"), std::string::npos);
        EXPECT_NE(info.out.find("+ image #200 "), std::string::npos);
        EXPECT_EQ(info.out.find("+ image #201 "), std::string::npos);
        // Every frame shows for the same time.
        const std::regex delay("delay [0-9.]+s");
        const std::string wanted = c.delay;
        int delays = 0;
        for (auto m = std::sregex_iterator(info.out.begin(), info.out.end(), delay); m != std::sregex_iterator(); ++m) {
            EXPECT_EQ(m->str(), wanted);
            ++delays;
        }
        EXPECT_EQ(delays, 201);
    }
}

// u = exp(x + y + sin t) falls from record 0 (sin t = 1) to record 200
// (sin t = 0): on one scale for the run, the low end of the colour map
// appears only in the last frame and the top only in the first.
TEST_F(Animate, OneColourScaleForTheWholeRun) {
    const auto run = RunDsview({"animate", file.string(), "-o", (dir / "u.gif").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Frame first = ExpandedFrame(dir / "u.gif", 0, dir / "first.gif");
    const Frame last = ExpandedFrame(dir / "u.gif", 200, dir / "last.gif");
    ASSERT_TRUE(first.ok && last.ok);
    EXPECT_EQ(first.width, HeatMapLayout::Width);
    EXPECT_EQ(first.height, HeatMapLayout::Height);
    EXPECT_EQ(first.node(20, 20), Viridis(1.0));
    EXPECT_NE(first.node(0, 0), Viridis(0.0));
    EXPECT_EQ(last.node(0, 0), Viridis(0.0));
    EXPECT_NE(last.node(20, 20), Viridis(1.0));
    // The colour bar and its ticks are the same picture in every frame.
    for (int y = HeatMapLayout::Top - 30; y < HeatMapLayout::Top + HeatMapLayout::Plot + 10; ++y)
        for (int x = HeatMapLayout::BarLeft - 2; x < HeatMapLayout::Width; ++x)
            ASSERT_EQ(first.at(x, y), last.at(x, y)) << x << "," << y;
    // The titles differ: record, level and time.
    bool titlesDiffer = false;
    for (int y = 10; y < 24; ++y)
        for (int x = 0; x < HeatMapLayout::Width; ++x) titlesDiffer |= !(first.at(x, y) == last.at(x, y));
    EXPECT_TRUE(titlesDiffer);

    // The error movie: record 0 is exact, so its interior has the low end;
    // the worst node of the run (record 21, node (3,3)) the top.
    ASSERT_EQ(RunDsview({"animate", file.string(), "-o", (dir / "e.gif").string(), "--show", "error"}).exitCode, 0);
    const Frame exact = ExpandedFrame(dir / "e.gif", 0, dir / "e0.gif");
    const Frame worst = ExpandedFrame(dir / "e.gif", 21, dir / "e21.gif");
    ASSERT_TRUE(exact.ok && worst.ok);
    EXPECT_EQ(exact.node(10, 10), Viridis(0.0));
    EXPECT_EQ(worst.node(3, 3), Viridis(1.0));
}

TEST_F(Animate, WrongCommandLineIsExitTwo) {
    const std::string in = file.string(), out = (dir / "x.gif").string();
    const std::vector<std::vector<std::string>> wrong = {
        {"animate", in},
        {"animate", "-o", out},
        {"animate", in, "-o", out, "--fps", "0"},
        {"animate", in, "-o", out, "--fps", "51"},
        {"animate", in, "-o", out, "--fps", "2.5"},
        {"animate", in, "-o", out, "--show", "both"},
        {"animate", in, "-o", out, "--record", "3"},
    };
    for (const auto& arguments : wrong) {
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err.rfind("dsview: animate: ", 0), 0u) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.gif"));
}

TEST(Version, PrintsTheProjectVersion) {
    const auto run = RunDsview({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "dsview (hopscotch) " DSVIEW_VERSION "\n");
}

}  // namespace
