/*
 * Writes every node of every record as one CSV row under a header line, record by record, then row
 * i, then column j. Record, level and time are formatted once per record into a shared prefix, and
 * every double goes through FormatExact.
 */
#include "src/formats/csv_writer.hpp"

#include "solver/grid.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"

namespace dsview {

std::string EncodeNodeCsv(const std::vector<Layer>& records) {
    std::string out = "record,level,t,i,j,x,y,u\n";
    // 64 bytes a row is only an estimate to spare repeated growth; longer rows still append
    // correctly.
    out.reserve(records.size() * GridSize * GridSize * 64);
    for (std::size_t n = 0; n < records.size(); ++n) {
        const int record = static_cast<int>(n);
        // The prefix is the same for all GridSize × GridSize rows of a record, so it is built once
        // per record.
        const std::string prefix = std::to_string(record) + "," + std::to_string(LevelOfRecord(record)) + "," +
                                   FormatExact(RecordTime(record)) + ",";
        for (int i = 0; i < GridSize; ++i)
            for (int j = 0; j < GridSize; ++j) {
                out += prefix;
                out += std::to_string(i) + "," + std::to_string(j) + ",";
                out += FormatExact(NodeCoordinate(i)) + "," + FormatExact(NodeCoordinate(j)) + ",";
                out += FormatExact(records[n].cell[i][j]);
                out += '\n';
            }
    }
    return out;
}

}  // namespace dsview
