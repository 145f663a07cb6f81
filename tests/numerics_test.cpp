// Constants, node coordinates and level times: the extended products rounded
// to double, bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "solver/constants.hpp"
#include "solver/grid.hpp"

namespace {

TEST(Constants, SpaceStepSquaredIsTheExtendedProductNotTheNearestValue) {
    const long double nearest = 0.0025L;
    EXPECT_NE(SpaceStepSquared, nearest);
    EXPECT_EQ(SpaceStepSquared, std::nextafter(nearest, 1.0L));
    EXPECT_EQ(DiagonalFactor, 2.0L * TimeStep / SpaceStepSquared);
}

TEST(Grid, CoordinatesAreTheDoublesNearestToTheNodes) {
    for (int i = 0; i < GridSize; ++i) {
        // i / 20 in double is correctly rounded, i.e. the double nearest i h.
        EXPECT_EQ(NodeCoordinate(i), static_cast<double>(i) / 20.0) << "index " << i;
    }
    EXPECT_EQ(NodeCoordinate(0), 0.0);
    EXPECT_EQ(NodeCoordinate(20), 1.0);
    // Where the double product 3 * 0.05 would be one unit too large.
    for (int i : {3, 6, 7, 12, 14, 17, 19}) {
        EXPECT_NE(NodeCoordinate(i), i * 0.05) << "index " << i;
    }
    EXPECT_EQ(NodeCoordinate(3), 0.15);
}

TEST(Grid, LevelTimesAreExtendedProductsRoundedOnce) {
    EXPECT_EQ(LevelTime(StartLevel), StartTime);
    EXPECT_EQ(LevelTime(401), 1.5747233176119875);
    EXPECT_NE(LevelTime(401), 401 * 0.0039269908169875);
    EXPECT_EQ(LevelTime(EndLevel), 3.14159265359);
    EXPECT_EQ(RecordCount, 201);
    EXPECT_EQ(LevelOfRecord(0), 400);
    EXPECT_EQ(LevelOfRecord(200), 800);
}

}  // namespace
