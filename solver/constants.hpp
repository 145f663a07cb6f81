#pragma once

// Grid and scheme constants. Extended constants are the extended values
// nearest the decimals shown, except SpaceStepSquared.

#include <cstdint>

#include "extended/extended.hpp"

inline constexpr int GridSize = 21;  // nodes per axis, 0 and 20 on the boundary

inline constexpr Ext SpaceStep = 0xc.ccccccccccccccdp-8_ext;        // h = 0.05
inline constexpr Ext DoubleSpaceStep = 0xc.ccccccccccccccdp-7_ext;  // 2h = 0.1, divisor of first differences
// h², the extended product of h with itself: one unit in the last place above
// the extended value nearest 0.0025.
inline constexpr Ext SpaceStepSquared = 0xa.3d70a3d70a3d70bp-12_ext;
inline constexpr Ext TimeStep = 0x8.0adfc90b9421e03p-11_ext;        // τ = 0.0039269908169875 = 3.14159265359 / 800
inline constexpr Ext DiagonalFactor = 0xc.90fdaa221774ee4p-2_ext;   // κ = 2τ / h² = 3.14159265359

inline constexpr int StartLevel = 400;
inline constexpr int EndLevel = 800;
inline constexpr double StartTime = 1.570796326795;  // t_400

inline constexpr std::uint32_t RecordSize = 3528;  // one Layer
