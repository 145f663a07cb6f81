#pragma once

// Encoding a picture as PNG (8-bit RGB, no interlace) with libpng.

#include <string>

#include "src/pictures/raster.hpp"

namespace dsview {

// The PNG bytes; throws std::runtime_error with libpng's message if encoding
// fails.
std::string EncodePng(const Raster& raster);

}  // namespace dsview
