#pragma once

// Encoding pictures as an animated GIF with giflib: a GIF89a that loops for
// ever, every frame shown for the same time, all frames on one fixed
// 256-colour palette: white, black and the viridis map in 254 levels (its
// two ends exact). A frame after the first stores only the rectangle that
// changed, with the pixels that stayed the same transparent, so that a
// slowly changing field makes a small file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/pictures/raster.hpp"

namespace dsview {

// The palette, index by index.
const std::array<Rgb, 256>& GifPalette();

// The palette index of `colour`: exact for white, black and the viridis
// levels, the nearest entry for anything else.
class PaletteIndexer {
public:
    std::uint8_t operator()(Rgb colour);

private:
    std::uint32_t lastKey_ = 0xffffffff;
    std::uint8_t lastIndex_ = 0;
};

class GifAnimation {
public:
    // Every frame `width` x `height` pixels, shown for `delayCentiseconds`.
    GifAnimation(int width, int height, int delayCentiseconds);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    void addFrame(const Raster& frame);
    // Ends the file and hands over its bytes.
    std::string finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace dsview
