// The deviation history is well-formed SVG with one point a record in each
// line and the worst record marked.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

TEST(History, CompleteRun) {
    testsupport::TempDir dir;
    // A name that needs escaping in XML.
    const auto file = dir / "a&b<1>.dat";
    WriteBytes(file, CompleteRunBytes());
    const auto run = RunDsview({"history", file.string(), "-o", (dir / "h.svg").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string svg = testsupport::ReadFileBytes(dir / "h.svg");

    // ElementTree must parse the file, so an unescaped & or < in the title makes it fail. The
    // script prints the point count of each SVG polyline, then all text contents joined by " | ".
    const auto parse = testsupport::RunProgram(
        NUMPY_PYTHON, {"-c",
                       "import sys, xml.etree.ElementTree as E\n"
                       "r = E.parse(sys.argv[1]).getroot()\n"
                       "ns = '{http://www.w3.org/2000/svg}'\n"
                       "print([len(p.get('points').split()) for p in r.iter(ns + 'polyline')])\n"
                       "print(' | '.join(t.text for t in r.iter(ns + 'text') if t.text))\n",
                       (dir / "h.svg").string()});
    ASSERT_EQ(parse.exitCode, 0) << parse.err;
    const auto lines = Lines(parse.out);
    ASSERT_EQ(lines.size(), 2u);
    // Two lines, each with one point per record.
    EXPECT_EQ(lines[0], "[201, 201]");
    const std::string& texts = lines[1];
    // After parsing, the title shows the file name as written, so the escaping round-trips.
    EXPECT_NE(texts.find("Relative deviation from exp(x + y + sin t): " + file.string()), std::string::npos) << texts;
    EXPECT_NE(texts.find(" | t | relative deviation (%) | "), std::string::npos) << texts;
    // This is the worst record's marker text.
    EXPECT_NE(texts.find("6.79 % at node (3,3), record 21 (t = 1.7357)"), std::string::npos) << texts;
    EXPECT_NE(texts.find("largest"), std::string::npos);
    EXPECT_NE(texts.find("mean (interior nodes)"), std::string::npos);

    // Points run left to right in time; the largest line never lies below
    // the mean.
    const std::regex polyline("points=\"([^\"]*)\"");
    // The points are read again from the raw SVG. Each point is "x,y", and comma takes the
    // separator.
    std::vector<std::vector<std::pair<double, double>>> lines2;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline); it != std::sregex_iterator(); ++it) {
        std::vector<std::pair<double, double>> points;
        std::istringstream in((*it)[1].str());
        double x, y;
        char comma;
        while (in >> x >> comma >> y) points.emplace_back(x, y);
        lines2.push_back(points);
    }
    ASSERT_EQ(lines2.size(), 2u);
    // Starting at 1, each point is compared with the one before it.
    for (std::size_t n = 1; n < 201; ++n) {
        EXPECT_GT(lines2[0][n].first, lines2[0][n - 1].first);
        // The first polyline is taken as the largest and the second as the mean. A larger
        // deviation sits higher, so its y is smaller or equal; 1e-9 allows for rounding in the
        // printed coordinates.
        EXPECT_LE(lines2[0][n].second, lines2[1][n].second + 1e-9);  // SVG y grows downwards
    }
}

}  // namespace
