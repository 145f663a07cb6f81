// The report's pictures in a dsview with libpng and giflib: the PNG of
// `plot` and the GIF of `animate`.

#include "src/commands/report_pictures.hpp"

#include "src/formats/gif_writer.hpp"
#include "src/formats/png_writer.hpp"
#include "src/pictures/heat_map.hpp"

namespace dsview {

PagePicture HeatMapPicture(const Layer& values, ValueRange range, const std::string& title,
                           const std::string& barLabel, const std::string& alt) {
    return PagePicture{"image/png", EncodePng(DrawHeatMap(values, range, title, barLabel)), HeatMapLayout::Width,
                       HeatMapLayout::Height, alt};
}

std::optional<PagePicture> AnimationPicture(const std::vector<Layer>& frames, const std::vector<std::string>& titles,
                                            ValueRange range, const std::string& barLabel, int delayCentiseconds,
                                            const std::string& alt) {
    GifAnimation animation(HeatMapLayout::Width, HeatMapLayout::Height, delayCentiseconds);
    for (std::size_t n = 0; n < frames.size(); ++n) animation.addFrame(DrawHeatMap(frames[n], range, titles[n], barLabel));
    return PagePicture{"image/gif", animation.finish(), HeatMapLayout::Width, HeatMapLayout::Height, alt};
}

std::string MissingPictureLibraries() { return ""; }

}  // namespace dsview
