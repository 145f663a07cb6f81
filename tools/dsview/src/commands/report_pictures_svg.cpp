// The report's pictures in a dsview without libpng or giflib: the heat maps
// as SVG, and no animation.

#include "src/commands/report_pictures.hpp"

#include "src/formats/svg_heat_map.hpp"
#include "src/pictures/heat_map.hpp"

#ifndef DSVIEW_PICTURES_MISSING
#define DSVIEW_PICTURES_MISSING "it was built without libpng and giflib (Debian packages libpng-dev and libgif-dev)"
#endif

namespace dsview {

PagePicture HeatMapPicture(const Layer& values, ValueRange range, const std::string& title,
                           const std::string& barLabel, const std::string& alt) {
    return PagePicture{"image/svg+xml", DrawHeatMapSvg(values, range, title, barLabel), HeatMapLayout::Width,
                       HeatMapLayout::Height, alt};
}

std::optional<PagePicture> AnimationPicture(const std::vector<Layer>&, const std::vector<std::string>&, ValueRange,
                                            const std::string&, int, const std::string&) {
    return std::nullopt;
}

std::string MissingPictureLibraries() { return DSVIEW_PICTURES_MISSING; }

}  // namespace dsview
