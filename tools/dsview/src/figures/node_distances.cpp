/*
 * Treats both files' values as one flat sequence: record n starts at n times GridSize squared, and
 * node (i, j) is i times GridSize plus j within it. Nodes at or past the shorter file's value
 * count stay 0.
 */
#include "src/figures/node_distances.hpp"

#include <algorithm>

#include "solver/grid.hpp"
#include "src/figures/result_comparison.hpp"

namespace dsview {

Layer UlpDistancesOfRecord(const ResultContents& a, const ResultContents& b, int record) {
    Layer distances{};
    const std::uint64_t held = std::min(ValueCount(a), ValueCount(b));
    const std::uint64_t start = static_cast<std::uint64_t>(record) * GridSize * GridSize;
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            const std::uint64_t k = start + static_cast<std::uint64_t>(i) * GridSize + j;
            if (k < held) distances.cell[i][j] = static_cast<double>(UlpDistance(ValueAt(a, k), ValueAt(b, k)));
        }
    return distances;
}

}  // namespace dsview
