#pragma once

// The records as a ParaView time series: one VTK XML image data file
// (structured points: 21 x 21 x 1 nodes, spacing 0.05, origin 0) a record,
// holding the point arrays "u" and "relative_deviation_percent" (|u - exact|
// / exact in percent) and its time as
// TimeValue, and a .pvd collection that lists them with their times.

#include <string>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

struct VtkFile {
    std::string name;  // file name only, relative to the collection
    std::string text;
};

struct VtkSeries {
    std::string collection;        // the .pvd text
    std::vector<VtkFile> records;  // one a record, in record order
};

// `stem` names the record files: stem_000.vti, stem_001.vti, ...
std::string VtkRecordFileName(const std::string& stem, int record);
VtkSeries EncodeVtkSeries(const std::vector<Layer>& records, const std::string& stem);

}  // namespace dsview
