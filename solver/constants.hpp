#pragma once

// Grid and scheme constants. Extended constants are the extended values
// nearest the decimals shown, except SpaceStepSquared.

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the scheme is defined in the x87 extended format (64-bit significand)");

inline constexpr int GridSize = 21;  // nodes per axis, 0 and 20 on the boundary

inline constexpr long double SpaceStep = 0.05L;       // h
inline constexpr long double DoubleSpaceStep = 0.1L;  // 2h, divisor of first differences
// h², the extended product of h with itself: one unit in the last place above
// the extended value nearest 0.0025.
inline constexpr long double SpaceStepSquared = SpaceStep * SpaceStep;
inline constexpr long double TimeStep = 0.0039269908169875L;  // τ = 3.14159265359 / 800
inline constexpr long double DiagonalFactor = 3.14159265359L;  // κ = 2τ / h²

inline constexpr int StartLevel = 400;
inline constexpr int EndLevel = 800;
inline constexpr double StartTime = 1.570796326795;  // t_400

inline constexpr std::uint32_t RecordSize = 3528;  // one Layer
