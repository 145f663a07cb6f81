#pragma once

// The pictures of the report page. A dsview with libpng and giflib embeds
// the PNG heat maps of `plot` and the GIF of `animate`; one without them
// draws the heat maps as SVG (report_pictures_svg.cpp) and has no
// animation. The build picks one of the two sources.

#include <optional>
#include <string>
#include <vector>

#include "solver/layer.hpp"
#include "src/formats/html_page.hpp"
#include "src/pictures/axis_ticks.hpp"

namespace dsview {

PagePicture HeatMapPicture(const Layer& values, ValueRange range, const std::string& title,
                           const std::string& barLabel, const std::string& alt);

// One frame a layer, every one on `range`, looping for ever; none where this
// dsview cannot write a GIF.
std::optional<PagePicture> AnimationPicture(const std::vector<Layer>& frames, const std::vector<std::string>& titles,
                                            ValueRange range, const std::string& barLabel, int delayCentiseconds,
                                            const std::string& alt);

// Empty where the pictures are PNG and GIF; otherwise what they lack and
// what brings it.
std::string MissingPictureLibraries();

}  // namespace dsview
