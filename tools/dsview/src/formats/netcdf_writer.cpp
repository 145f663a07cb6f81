/*
 * Builds a netCDF-4 file in memory with libnetcdf and returns its bytes. NetcdfFile holds the
 * handle: every failing call becomes a FileError, and its destructor closes the file and frees the
 * buffer if an exception leaves before Close. EncodeNetcdf first defines the dimensions,
 * variables, storage settings and attributes. It then calls nc_enddef, writes the coordinates and
 * the two three-dimensional fields, and takes the result from Close. Definitions are only allowed
 * before nc_enddef, and data only after it.
 */
#include "src/formats/netcdf_writer.hpp"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include <netcdf.h>
#include <netcdf_mem.h>

#include "solver/grid.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/exact_layer.hpp"

namespace dsview {

namespace {

// Every call into libnetcdf goes through Check: a status other than NC_NOERR
// is a FileError naming the output and the step.
class NetcdfFile {
public:
    // The name given to nc_create_mem only labels the in-memory file. 1 << 16 is an initial size
    // of 65536 bytes.
    explicit NetcdfFile(std::string output) : output_(std::move(output)) {
        // The initial size is only a hint for the memory the file grows in.
        Check(nc_create_mem("dsview-export.nc", NC_NETCDF4 | NC_CLOBBER, 1 << 16, &id_), "create");
        open_ = true;
    }
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;
    // Runs its close only when Close was never reached, as after a thrown FileError. It releases
    // the library's state and the buffer it returned.
    ~NetcdfFile() {
        if (!open_) return;
        NC_memio memory{};
        if (nc_close_memio(id_, &memory) == NC_NOERR) std::free(memory.memory);
    }

    void Check(int status, const char* step) const {
        if (status != NC_NOERR)
            throw FileError(output_ + ": cannot write the netCDF file (" + step + "): " + nc_strerror(status));
    }

    int Dimension(const char* name, std::size_t length) {
        int dimension = 0;
        Check(nc_def_dim(id_, name, length, &dimension), "dimension");
        return dimension;
    }

    // The step in an error message is the variable's own name, so a failure says which definition
    // went wrong.
    int Variable(const char* name, nc_type type, std::initializer_list<int> dimensions) {
        int variable = 0;
        const std::vector<int> ids(dimensions);
        Check(nc_def_var(id_, name, type, static_cast<int>(ids.size()), ids.data(), &variable), name);
        return variable;
    }

    void Text(int variable, const char* name, const std::string& value) {
        Check(nc_put_att_text(id_, variable, name, value.size(), value.data()), name);
    }

    int id() const { return id_; }

    // Ends the file and hands over its bytes.
    std::string Close() {
        // open_ is cleared before the close so the destructor never closes a second time, even
        // when Check throws. The unique_ptr frees the buffer on both the throwing and the
        // returning path, after the string below has copied it.
        NC_memio memory{};
        open_ = false;
        const int status = nc_close_memio(id_, &memory);
        const std::unique_ptr<void, decltype(&std::free)> owned(memory.memory, &std::free);
        Check(status, "close");
        return std::string(static_cast<const char*>(memory.memory), memory.size);
    }

private:
    std::string output_;
    int id_ = -1;
    bool open_ = false;
};

}  // namespace

std::string EncodeNetcdf(const std::vector<Layer>& records, const NetcdfDescription& description,
                         const std::string& output) {
    const std::size_t count = records.size();
    NetcdfFile nc(output);
    const int timeDim = nc.Dimension("time", count);
    const int yDim = nc.Dimension("y", GridSize);
    const int xDim = nc.Dimension("x", GridSize);

    const int time = nc.Variable("time", NC_DOUBLE, {timeDim});
    nc.Text(time, "long_name", "time t");
    nc.Text(time, "units", "1");
    nc.Text(time, "axis", "T");
    const int y = nc.Variable("y", NC_DOUBLE, {yDim});
    nc.Text(y, "long_name", "y coordinate of the node");
    nc.Text(y, "units", "1");
    nc.Text(y, "axis", "Y");
    const int x = nc.Variable("x", NC_DOUBLE, {xDim});
    nc.Text(x, "long_name", "x coordinate of the node");
    nc.Text(x, "units", "1");
    nc.Text(x, "axis", "X");
    const int level = nc.Variable("level", NC_INT, {timeDim});
    nc.Text(level, "long_name", "time level k of the scheme (t = k tau)");

    const int u = nc.Variable("u", NC_DOUBLE, {timeDim, yDim, xDim});
    nc.Text(u, "long_name", "numerical solution u");
    nc.Text(u, "units", "1");
    nc.Text(u, "coordinates", "level");
    const int deviation = nc.Variable("relative_deviation_percent", NC_DOUBLE, {timeDim, yDim, xDim});
    nc.Text(deviation, "long_name", "relative deviation of u from the exact solution, |u - exact| / exact");
    nc.Text(deviation, "units", "percent");
    nc.Text(deviation, "coordinates", "level");
    // Lossless: shuffle and deflate, one chunk a record, no fill value
    // (every value is written).
    const std::size_t chunk[] = {1, static_cast<std::size_t>(GridSize), static_cast<std::size_t>(GridSize)};
    // Each chunk is one record of 21 x 21 doubles (3528 bytes). The deflate call sets shuffle on,
    // deflate on, level 4. NOFILL skips pre-filling because put writes every element.
    for (const int field : {u, deviation}) {
        nc.Check(nc_def_var_chunking(nc.id(), field, NC_CHUNKED, chunk), "chunking");
        nc.Check(nc_def_var_deflate(nc.id(), field, 1, 1, 4), "deflate");
        nc.Check(nc_def_var_fill(nc.id(), field, NC_NOFILL, nullptr), "fill");
    }

    nc.Text(NC_GLOBAL, "Conventions", "CF-1.8");
    nc.Text(NC_GLOBAL, "title",
            "Odd-even hopscotch solution of u_t = b1 u_xx + b2 u_yy + a1 u_x + a2 u_y + f on the unit square");
    nc.Text(NC_GLOBAL, "source", description.source);
    nc.Text(NC_GLOBAL, "history", description.history);
    nc.Text(NC_GLOBAL, "exact_solution", "u(x, y, t) = exp(x + y + sin(t))");
    nc.Text(NC_GLOBAL, "coefficients",
            "b1 = b2 = exp(2 (x + y + sin t)), a1 = 2 b1 - 1 - u, a2 = 2 b1 - 1 + u, "
            "f = (cos t + 2 - 6 b1) u, with u the exact solution");
    nc.Text(NC_GLOBAL, "grid", "21 x 21 nodes, spacing 0.05; every record holds an even level, 400 to 800");
    // Leaves define mode. The nc_put_var calls below would fail before it, and no definition can
    // follow it.
    nc.Check(nc_enddef(nc.id()), "header");

    std::vector<double> times(count);
    std::vector<int> levels(count);
    // The time and level of each record depend only on its index n.
    for (std::size_t n = 0; n < count; ++n) {
        times[n] = RecordTime(static_cast<int>(n));
        levels[n] = LevelOfRecord(static_cast<int>(n));
    }
    std::vector<double> nodes(GridSize);
    // One array of node coordinates serves both x and y.
    for (int i = 0; i < GridSize; ++i) nodes[static_cast<std::size_t>(i)] = NodeCoordinate(i);
    nc.Check(nc_put_var_double(nc.id(), time, times.data()), "time");
    nc.Check(nc_put_var_int(nc.id(), level, levels.data()), "level");
    nc.Check(nc_put_var_double(nc.id(), x, nodes.data()), "x");
    nc.Check(nc_put_var_double(nc.id(), y, nodes.data()), "y");

    // [n][j][i]: y outer, x inner.
    std::vector<double> values(count * GridSize * GridSize);
    // Fills the shared buffer with every record in [n][j][i] order, swapping Layer's cell[i][j] so
    // that x varies fastest, then writes the whole variable in one call. For example, n = 1, j =
    // 2, i = 3 lands at (1 * 21 + 2) * 21 + 3 = 486. The buffer is reused for the deviation
    // because every element is overwritten.
    auto put = [&](int variable, const char* name, auto layerOf) {
        for (std::size_t n = 0; n < count; ++n) {
            const Layer layer = layerOf(n);
            for (int j = 0; j < GridSize; ++j)
                for (int i = 0; i < GridSize; ++i)
                    values[(n * GridSize + static_cast<std::size_t>(j)) * GridSize + static_cast<std::size_t>(i)] =
                        layer.cell[i][j];
        }
        nc.Check(nc_put_var_double(nc.id(), variable, values.data()), name);
    };
    put(u, "u", [&](std::size_t n) { return records[n]; });
    put(deviation, "relative_deviation_percent",
        [&](std::size_t n) { return RelativeDeviationPercent(records[n], static_cast<int>(n)); });
    return nc.Close();
}

// nc_inq_libvers() gives "4.9.0 of Aug  7 2022 23:41:41 $": the number only.
std::string NetcdfLibraryVersion() {
    // The text up to the first space. With no space, find gives npos and substr keeps the whole
    // string.
    const std::string version = nc_inq_libvers();
    return version.substr(0, version.find(' '));
}

}  // namespace dsview
