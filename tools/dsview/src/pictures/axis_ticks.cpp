#include "src/pictures/axis_ticks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/figures/number_format.hpp"

namespace dsview {

std::vector<Tick> NiceTicks(double low, double high, int target) {
    // Values from a damaged file can span more than a double holds: no ticks.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || !std::isfinite(high - low)) return {};
    const double raw = (high - low) / std::max(target, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    // The round step nearest the raw one, nearest on a log scale.
    double factor = 1.0;
    for (double candidate : {2.0, 2.5, 5.0, 10.0})
        if (std::fabs(std::log(candidate / normalised)) < std::fabs(std::log(factor / normalised))) factor = candidate;
    const double step = factor * magnitude;
    // Spans at the edges of the double range (subnormal or near overflow)
    // have no round step.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(normalised)) return {};
    const int extraDigit = factor == 2.5 ? 1 : 0;

    const double largest = std::max(std::fabs(low), std::fabs(high));
    const bool scientific = largest >= 1e5 || largest < 1e-3;
    const int stepExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const int decimals = std::max(0, -stepExponent + extraDigit);
    const int significant = std::max(1, static_cast<int>(std::floor(std::log10(largest))) - stepExponent + 1 + extraDigit);

    std::vector<Tick> ticks;
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first;; k += 1.0) {
        double value = k * step;
        if (value > high + step * 1e-9) break;
        if (std::fabs(value) < step * 1e-9) value = 0.0;
        std::string label;
        if (scientific && value == 0.0) {
            label = "0";
        } else if (scientific) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
            label = buffer;
        } else {
            label = FormatFixed(value, decimals);
        }
        ticks.push_back({value, label});
        if (ticks.size() > 100) break;  // cannot happen with finite input, but never loop long
    }
    return ticks;
}

ValueRange DrawableRange(double low, double high) {
    if (high > low) return {low, high};
    const double centre = low;
    const double half = centre == 0.0 ? 1.0 : std::fabs(centre) * 0.01;
    return {centre - half, centre + half};
}

}  // namespace dsview
