#pragma once

// The result file holds IEEE doubles least significant byte first, whatever
// the host. On a little-endian host a grid's bytes already are that layout;
// a big-endian host turns each double round on the way out.

#include <bit>
#include <cstddef>

inline constexpr bool HostStoresDoublesLittleEndian = std::endian::native == std::endian::little;

// Copies `count` doubles from `from` to `to` (not overlapping), each with its
// eight bytes least significant first. Neither needs any alignment.
void CopyDoublesLittleEndian(const void* from, void* to, std::size_t count);
