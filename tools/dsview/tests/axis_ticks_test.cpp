// Tick values and labels for the axes and colour bars of the pictures.

#include <gtest/gtest.h>

#include "src/pictures/axis_ticks.hpp"

namespace {

// Joins the labels of NiceTicks with one space between them, so each case reads as the list it
// expects.
std::string Labels(double low, double high, int target) {
    std::string all;
    for (const auto& tick : dsview::NiceTicks(low, high, target)) all += (all.empty() ? "" : " ") + tick.label;
    return all;
}

TEST(AxisTicks, RoundValuesWithJustEnoughDigits) {
    struct Case {
        double low, high;
        int target;
        const char* labels;
    };
    // Steps are round and labels carry only the decimals the step needs: 0 to 1 with 4 ticks gives
    // step 0.25 and two decimals, and -1 to 1 gives step 0.5 and one decimal.
    const Case cases[] = {
        {0.0, 6.8, 6, "0 1 2 3 4 5 6"},
        {1.0, 7.39, 6, "1 2 3 4 5 6 7"},
        {0.0, 0.1339, 6, "0.00 0.02 0.04 0.06 0.08 0.10 0.12"},
        {1.5707963, 3.1415927, 8, "1.6 1.8 2.0 2.2 2.4 2.6 2.8 3.0"},
        {0.0, 1.0, 4, "0.00 0.25 0.50 0.75 1.00"},
        {-1.0, 1.0, 4, "-1.0 -0.5 0.0 0.5 1.0"},
        {1e-7, 5e-7, 4, "1e-07 2e-07 3e-07 4e-07 5e-07"},
        {2.0e5, 3.0e5, 2, "2.0e+05 2.5e+05 3.0e+05"},
    };
    for (const Case& c : cases) EXPECT_EQ(Labels(c.low, c.high, c.target), c.labels) << c.low << " " << c.high;
}

// A range of zero width is widened on both sides, around 0 as around 7, so NiceTicks still finds
// ticks in it.
TEST(AxisTicks, EmptyRangeIsWidened) {
    const auto zero = dsview::DrawableRange(0.0, 0.0);
    EXPECT_LT(zero.low, 0.0);
    EXPECT_GT(zero.high, 0.0);
    const auto seven = dsview::DrawableRange(7.0, 7.0);
    EXPECT_LT(seven.low, 7.0);
    EXPECT_GT(seven.high, 7.0);
    EXPECT_FALSE(dsview::NiceTicks(seven.low, seven.high, 6).empty());
}

}  // namespace
