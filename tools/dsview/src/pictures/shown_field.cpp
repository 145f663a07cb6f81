/*
 * Picks the values, title and colour-bar label of a picture from Shown: Solution passes the record
 * through unchanged, and any other value gives its relative deviation in percent.
 */
#include "src/pictures/shown_field.hpp"

#include <cstdio>

#include "solver/grid.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/exact_layer.hpp"

namespace dsview {

Layer ShownValues(const Layer& record, int n, Shown shown) {
    if (shown == Shown::Solution) return record;
    return RelativeDeviationPercent(record, n);
}

std::string ShownTitle(Shown shown, int record) {
    const char* quantity = shown == Shown::Solution ? "u" : "relative deviation (%)";
    // snprintf cuts a title longer than 159 characters instead of writing past the buffer.
    char title[160];
    std::snprintf(title, sizeof title, "%s, record %d, level %d, t = %.6f", quantity, record, LevelOfRecord(record),
                  RecordTime(record));
    return title;
}

const char* ShownBarLabel(Shown shown) { return shown == Shown::Solution ? "u" : "%"; }

}  // namespace dsview
