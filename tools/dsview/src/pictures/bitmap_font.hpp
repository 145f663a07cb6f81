#pragma once

// A tiny built-in bitmap font for the labels of the pictures: 5 x 7 pixel
// glyphs on a 6-pixel advance, drawn at an integer scale. It has the digits,
// lower-case letters, space and . , - + % = ( ) : / ; any other character is
// drawn as an empty box.

#include <string_view>

#include "src/pictures/raster.hpp"

namespace dsview {

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 7;
inline constexpr int GlyphAdvance = 6;

bool HasGlyph(char c);

// Width and height in pixels of `text` at `scale`.
int TextWidth(std::string_view text, int scale);
inline int TextHeight(int scale) { return GlyphHeight * scale; }

// Draws `text` with its top left corner at (x, y).
void DrawText(Raster& raster, int x, int y, std::string_view text, Rgb colour, int scale);

}  // namespace dsview
