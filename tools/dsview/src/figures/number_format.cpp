#include "src/figures/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dsview {

std::string FormatExact(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string FormatInColumn(double value, int width, int decimals) {
    const std::string fixed = FormatFixed(value, decimals);
    if (static_cast<int>(fixed.size()) <= width || !std::isfinite(value)) return fixed;
    std::string scientific;
    for (int digits = std::max(decimals, 1); digits >= 0; --digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
        scientific = buffer;
        if (static_cast<int>(scientific.size()) <= width) break;
    }
    return scientific;
}

}  // namespace dsview
