// libFuzzer target: any bytes, taken as the whole of a result file, go
// through everything dsview does with a file short of encoding a PNG. Nothing
// may crash, read out of bounds or hang, whatever the length or the values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/dsview_error.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/validation.hpp"
#include "src/formats/npy_writer.hpp"
#include "src/formats/svg_history.hpp"
#include "src/pictures/axis_ticks.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/reading/result_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    const dsview::ResultContents contents =
        dsview::DecodeResultBytes("fuzz.dat", bytes.first(dsview::BytesToDecode(size)), size);

    (void)dsview::LayoutProblem(contents);
    (void)dsview::CompleteRunProblem(contents);
    try {
        dsview::RequireUsableRecords(contents);
    } catch (const dsview::FileError&) {
        return 0;
    }
    const auto deviations = dsview::MeasureRecords(contents.records);
    (void)dsview::WorstRecord(deviations);
    (void)dsview::DrawHistorySvg(deviations, contents.name);
    (void)dsview::EncodeNpy(contents.records);

    // The colour-bar ticks of every record's values, cheaply; the whole
    // picture (slow under the sanitizers) only for inputs that start with
    // one particular byte.
    for (const Layer& layer : contents.records) {
        double low = layer.cell[0][0], high = low;
        for (const auto& row : layer.cell)
            for (double v : row) low = std::min(low, v), high = std::max(high, v);
        const dsview::ValueRange range = dsview::DrawableRange(low, high);
        (void)dsview::NiceTicks(range.low, range.high, 6);
    }
    if (data[0] == 0xa5) {
        const int last = static_cast<int>(contents.records.size()) - 1;
        (void)dsview::DrawHeatMap(contents.records[last], "u", "u");
        (void)dsview::DrawHeatMap(dsview::RelativeDeviationPercent(contents.records[last], last), "error", "%");
    }
    return 0;
}
