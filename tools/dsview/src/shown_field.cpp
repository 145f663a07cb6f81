/*
 * Chooses what a picture shows from --show, with solution when the option is absent. It then
 * supplies the values, the title and the colour-bar label for that choice: the record itself, or
 * its relative deviation in percent computed from the record and n.
 */
#include "src/shown_field.hpp"

#include <cstdio>

#include "solver/grid.hpp"
#include "src/deviation.hpp"
#include "src/exact_layer.hpp"

namespace dsview {

Shown ShownOption(const CommandLine& line) {
    const std::string show = line.value("--show").value_or("solution");
    if (show == "solution") return Shown::Solution;
    if (show == "error") return Shown::Error;
    line.fail("--show takes solution or error, not '" + show + "'");
}

Layer ShownValues(const Layer& record, int n, Shown shown) {
    if (shown == Shown::Solution) return record;
    return RelativeDeviationPercent(record, n);
}

std::string ShownTitle(Shown shown, int record) {
    const char* quantity = shown == Shown::Solution ? "u" : "relative deviation (%)";
    // snprintf cuts a longer title to 159 characters plus the terminator.
    char title[160];
    std::snprintf(title, sizeof title, "%s, record %d, level %d, t = %.6f", quantity, record, LevelOfRecord(record),
                  RecordTime(record));
    return title;
}

const char* ShownBarLabel(Shown shown) { return shown == Shown::Solution ? "u" : "%"; }

}  // namespace dsview
