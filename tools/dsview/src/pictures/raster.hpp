#pragma once

// An RGB picture in memory, row after row from the top, with the few drawing
// operations the heat map needs. Drawing outside the picture is clipped.

#include <vector>

#include "src/pictures/colour_map.hpp"

namespace dsview {

class Raster {
public:
    Raster(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const { return pixels_.at(static_cast<std::size_t>(y) * width_ + x); }

    void set(int x, int y, Rgb colour);
    void fillRect(int x, int y, int w, int h, Rgb colour);
    // A one-pixel outline just inside the rectangle.
    void strokeRect(int x, int y, int w, int h, Rgb colour);

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace dsview
