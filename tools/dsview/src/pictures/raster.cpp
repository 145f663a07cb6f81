/*
 * Keeps the pixels row by row in one vector at index y * width + x, and clips drawing to the
 * picture: set drops a pixel outside it, fillRect intersects the rectangle with it first.
 */
#include "src/pictures/raster.hpp"

#include <algorithm>

namespace dsview {

Raster::Raster(int width, int height, Rgb background)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, background) {}

void Raster::set(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

// A w or h of zero or less draws nothing, since the clipped end then does not pass the start.
void Raster::fillRect(int x, int y, int w, int h, Rgb colour) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) pixels_[static_cast<std::size_t>(py) * width_ + px] = colour;
}

void Raster::strokeRect(int x, int y, int w, int h, Rgb colour) {
    fillRect(x, y, w, 1, colour);
    fillRect(x, y + h - 1, w, 1, colour);
    fillRect(x, y, 1, h, colour);
    fillRect(x + w - 1, y, 1, h, colour);
}

}  // namespace dsview
