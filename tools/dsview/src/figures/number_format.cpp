/*
 * FormatExact uses the shortest to_chars form, FormatFixed uses snprintf sized by a dry run, and
 * FormatInColumn falls back from fixed to ever shorter scientific notation until the text fits.
 */
#include "src/figures/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dsview {

namespace {

// printf of one number with `digits` digits, as long as the text needs: 1e306
// in fixed notation is 307 digits before the point, and no buffer cuts it.
std::string Printed(const char* format, int digits, double value) {
    // With a null buffer snprintf returns the length it needs; one more byte holds the terminator,
    // which resize then drops.
    const int length = std::snprintf(nullptr, 0, format, digits, value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, digits, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

std::string FormatExact(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals) {
    std::string text = Printed("%.*f", decimals, value);
    // Drops the sign of a value that rounds to zero: -0.0001 with 2 decimals prints -0.00, which
    // becomes 0.00.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string FormatInColumn(double value, int width, int decimals) {
    const std::string fixed = FormatFixed(value, decimals);
    // nan and inf return their fixed text whatever the width.
    if (static_cast<int>(fixed.size()) <= width || !std::isfinite(value)) return fixed;
    std::string scientific;
    // Starts at max(decimals, 1) digits and drops one at a time; at 0 digits the text is returned
    // even if it is still wider than width.
    for (int digits = std::max(decimals, 1); digits >= 0; --digits) {
        scientific = Printed("%.*e", digits, value);
        if (static_cast<int>(scientific.size()) <= width) break;
    }
    return scientific;
}

}  // namespace dsview
