// What the other programs must read from dsview's files, computed here from
// the same pieces dsview draws with, for other_readers.py:
//   times.txt   the program's level time of every record, as the hex bits
//               of the double (LevelTime, the solver's own function)
//   plot.rgb    the pixels of 'dsview plot FILE' (the last record), RGB
//   frame_N.rgb the pixels of frame N of 'dsview animate FILE' for the
//               frames named, after the GIF palette, RGB
// Usage: dsview_picture_reference FILE OUTDIR FRAME...

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "solver/grid.hpp"
#include "src/formats/gif_writer.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/pictures/shown_field.hpp"
#include "src/reading/result_reader.hpp"

namespace {

using namespace dsview;

void WriteRgb(const std::string& path, const Raster& raster, bool throughPalette) {
    std::string bytes;
    PaletteIndexer index;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            const Rgb c = throughPalette ? GifPalette()[index(raster.at(x, y))] : raster.at(x, y);
            bytes.push_back(static_cast<char>(c.r));
            bytes.push_back(static_cast<char>(c.g));
            bytes.push_back(static_cast<char>(c.b));
        }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string out = argv[2];
    const ResultContents c = ReadResultFile(argv[1]);

    std::ofstream times(out + "/times.txt");
    for (int n = 0; n < RecordCount; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "%016llx\n",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(LevelTime(LevelOfRecord(n)))));
        times << line;
    }

    const int last = static_cast<int>(c.records.size()) - 1;
    WriteRgb(out + "/plot.rgb",
             DrawHeatMap(ShownValues(c.records[last], last, Shown::Solution), ShownTitle(Shown::Solution, last),
                         ShownBarLabel(Shown::Solution)),
             false);

    const ValueRange range = FiniteValueRange(c.records);
    for (int k = 3; k < argc; ++k) {
        const int n = std::stoi(argv[k]);
        WriteRgb(out + "/frame_" + argv[k] + ".rgb",
                 DrawHeatMap(c.records[n], range, ShownTitle(Shown::Solution, n), ShownBarLabel(Shown::Solution)),
                 true);
    }
    return times ? 0 : 1;
}
