#pragma once

// The records as one netCDF-4 file with the CF conventions, made by libnetcdf
// in memory (no file of its own on the way), so that it goes out as every
// other output does.
//
//   dimensions  time (one a whole record), y (21), x (21)
//   time(time)  double, the record's t; x(x), y(y) double, the node
//               coordinates: axis T, X, Y; units "1" (dimensionless)
//   level(time) int, the time level of the record (400, 402, ...)
//   u(time, y, x)                          double, the file's values bit for
//                                          bit: u[n, j, i] = cell (i, j)
//   relative_deviation_percent(time, y, x) |u - exact| / exact in percent
// u and relative_deviation_percent are stored shuffled and deflated, which
// changes no bit.

#include <string>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

// The global attributes that depend on the run of dsview.
struct NetcdfDescription {
    std::string source;   // the program, dsview's version, canonical or not
    std::string history;  // the dsview command
};

// A FileError naming `output` when libnetcdf fails.
std::string EncodeNetcdf(const std::vector<Layer>& records, const NetcdfDescription& description,
                         const std::string& output);

// The version of libnetcdf dsview is linked with, as it gives it.
std::string NetcdfLibraryVersion();

}  // namespace dsview
