/*
 * Writes the solver's records as VTK XML: one ImageData file per record, plus a Collection file
 * that lists them. Each record file holds a flat GridSize by GridSize grid of points with spacing
 * SpaceStep, its time as TimeValue, and two point arrays: the values u and their relative
 * deviation in percent. EncodeVtkSeries numbers the records from 0 and returns every file's name
 * and contents together. Nothing is written to disk here.
 */
#include "src/formats/vtk_writer.hpp"

#include <cstdio>

#include "solver/constants.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/formats/xml_escape.hpp"

namespace dsview {

namespace {

// VTK walks image points with x fastest: j (y) outer, i (x) inner.
void AppendPointArray(std::string& out, const char* name, const Layer& values) {
    // Values are written as text with FormatExact, one line per grid row j.
    out += "        <DataArray type=\"Float64\" Name=\"";
    out += name;
    out += "\" format=\"ascii\">\n";
    for (int j = 0; j < GridSize; ++j) {
        out += "         ";
        for (int i = 0; i < GridSize; ++i) {
            out += ' ';
            out += FormatExact(values.cell[i][j]);
        }
        out += '\n';
    }
    out += "        </DataArray>\n";
}

// The extent "0 N 0 N 0 0", with N = GridSize - 1, describes a single layer of points in z.
// Spacing is h on every axis.
std::string EncodeRecord(const Layer& layer, int record) {
    const std::string last = std::to_string(GridSize - 1);
    const std::string extent = "0 " + last + " 0 " + last + " 0 0";
    const std::string h = FormatExact(static_cast<double>(SpaceStep));
    std::string out = "<?xml version=\"1.0\"?>\n";
    out += "<VTKFile type=\"ImageData\" version=\"0.1\" byte_order=\"LittleEndian\">\n";
    out += "  <ImageData WholeExtent=\"" + extent + "\" Origin=\"0 0 0\" Spacing=\"" + h + " " + h + " " + h + "\">\n";
    out += "    <FieldData>\n";
    out += "      <DataArray type=\"Float64\" Name=\"TimeValue\" NumberOfTuples=\"1\" format=\"ascii\">" +
           FormatExact(RecordTime(record)) + "</DataArray>\n";
    out += "    </FieldData>\n";
    out += "    <Piece Extent=\"" + extent + "\">\n";
    // Scalars="u" makes u the array that readers show first.
    out += "      <PointData Scalars=\"u\">\n";
    AppendPointArray(out, "u", layer);
    // The deviation for `record` is computed from the layer against the exact solution at that
    // record's time.
    AppendPointArray(out, "relative_deviation_percent", RelativeDeviationPercent(layer, record));
    out += "      </PointData>\n";
    // The CellData is left empty because all the data lives on points.
    out += "      <CellData>\n      </CellData>\n";
    out += "    </Piece>\n";
    out += "  </ImageData>\n";
    out += "</VTKFile>\n";
    return out;
}

}  // namespace

// Record numbers are padded to three digits: record 7 gives stem_007.vti, and record 1234 gives
// stem_1234.vti. Sixteen bytes are enough for any int.
std::string VtkRecordFileName(const std::string& stem, int record) {
    char number[16];
    std::snprintf(number, sizeof number, "_%03d.vti", record);
    return stem + number;
}

// The record number is the index in `records`, and each DataSet's timestep is RecordTime of that
// index. File names go in exactly as built from `stem`, XML-escaped, so every file must be written
// where the collection's reader will look for that name.
VtkSeries EncodeVtkSeries(const std::vector<Layer>& records, const std::string& stem) {
    VtkSeries series;
    series.collection = "<?xml version=\"1.0\"?>\n";
    series.collection += "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n";
    series.collection += "  <Collection>\n";
    for (std::size_t n = 0; n < records.size(); ++n) {
        const int record = static_cast<int>(n);
        VtkFile file{VtkRecordFileName(stem, record), EncodeRecord(records[n], record)};
        series.collection += "    <DataSet timestep=\"" + FormatExact(RecordTime(record)) +
                             "\" group=\"\" part=\"0\" file=\"" + XmlEscape(file.name) + "\"/>\n";
        series.records.push_back(std::move(file));
    }
    series.collection += "  </Collection>\n";
    series.collection += "</VTKFile>\n";
    return series;
}

}  // namespace dsview
