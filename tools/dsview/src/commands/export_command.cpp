// dsview export: the records in a format other tools read.

#include <filesystem>
#include <iostream>
#include <ostream>

#include "solver/grid.hpp"

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/figures/validation.hpp"
#include "src/formats/csv_writer.hpp"
#include "src/formats/npy_writer.hpp"
#if DSVIEW_NETCDF
#include "src/figures/canonical_result.hpp"
#include "src/formats/netcdf_writer.hpp"
#endif
#include "src/output/output_files.hpp"
#include "src/formats/vtk_writer.hpp"
#include "src/reading/result_reader.hpp"
#include "src/reading/shown_name.hpp"

// A dsview built without libnetcdf (the cross builds, a machine without its
// -dev package) has every format but netCDF; DSVIEW_NETCDF_MISSING says why.
#ifndef DSVIEW_NETCDF
#define DSVIEW_NETCDF 0
#endif
#ifndef DSVIEW_NETCDF_MISSING
#define DSVIEW_NETCDF_MISSING "it was built without libnetcdf (Debian package libnetcdf-dev)"
#endif

namespace dsview {

namespace {

#if DSVIEW_NETCDF
// An argument as a POSIX shell reads it back: as it is where it holds only
// characters no shell treats specially, in single quotes otherwise.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_-+=./,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// The global attributes source and history: the program and dsview, whether
// the file is the canonical result, and the command that made the export.
NetcdfDescription DescribeExport(const ResultContents& c, const Arguments& arguments) {
    NetcdfDescription d;
    d.source = "hopscotch " DSVIEW_VERSION " (odd-even hopscotch scheme), result file " + c.name + ", " +
               Plural(c.wholeRecords, "whole record", "whole records");
    if (IsCanonical(c))
        d.source += std::string(", canonical: byte for byte the canonical result, SHA-256 ") + CanonicalSha256;
    else if (c.wholeRecords < static_cast<std::uint64_t>(RecordCount)) {
        d.source += ", the file of a failed run";
        if (!c.partialRecord.empty())
            d.source += " (the " + Plural(c.partialRecord.size(), "byte", "bytes") +
                        " of a partial record after them left out)";
    } else
        d.source += ", not the canonical result";
    d.source += "; exported by dsview " DSVIEW_VERSION " with libnetcdf " + NetcdfLibraryVersion();
    d.history = "dsview export";
    for (const std::string& argument : arguments) {
        d.history += ' ';
        d.history += ShellWord(argument);
    }
    return d;
}
#endif

// STEM of STEM.pvd: the record files are STEM_000.vti, STEM_001.vti, ...
std::string VtkStem(const std::string& output) {
    std::filesystem::path stem = std::filesystem::path(output).filename();
    if (stem.extension() == ".pvd") stem.replace_extension();
    if (stem.empty() || stem == "." || stem == "..") stem = "record";
    return stem.string();
}

std::string VtkRecordPath(const std::string& output, const std::string& fileName) {
    return (std::filesystem::path(output).parent_path() / fileName).string();
}

// The series is complete or absent: the record files and the collection are
// renamed into place only once every one of them is written, into a
// directory made for them where it is missing.
void WriteVtk(const std::vector<Layer>& records, const std::string& output) {
    const VtkSeries series = EncodeVtkSeries(records, VtkStem(output));
    OutputFiles files;
    files.createDirectories(output);
    for (const VtkFile& file : series.records) files.add(VtkRecordPath(output, file.name), file.text);
    files.add(output, series.collection);
    files.commit();
}

// Every file an export to `output` may write.
std::vector<std::string> ExportOutputs(const std::string& format, const std::string& output) {
    std::vector<std::string> outputs{output};
    if (format == "vtk")
        for (int n = 0; n < RecordCount; ++n) outputs.push_back(VtkRecordPath(output, VtkRecordFileName(VtkStem(output), n)));
    return outputs;
}

int RunExport(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("export", arguments, {{"--format", true}, {"-o", true}, {"--output", true}});
    if (line.helpWanted()) {
        out << ExportCommand.help;
#if !DSVIEW_NETCDF
        out << "\n--format netcdf is not in this dsview: " DSVIEW_NETCDF_MISSING ".\n";
#endif
        return 0;
    }
    const std::string& input = line.inputFile();
    const std::string& format = line.required("--format");
    if (format != "npy" && format != "csv" && format != "vtk" && format != "netcdf")
        line.fail("unknown format '" + format + "' (use npy, csv, vtk or netcdf)");
#if !DSVIEW_NETCDF
    if (format == "netcdf") line.fail("--format netcdf is not in this dsview: " DSVIEW_NETCDF_MISSING);
#endif
    const std::string output = line.has("--output") ? line.required("--output") : line.required("-o");

    // A VTK series is a .pvd beside a file for each record: OUT must be a
    // file's name, not a device, a FIFO or an open descriptor (whatever it
    // points at), whose directory (/dev, /proc/self/fd) is no place for the
    // record files. (A directory fails as any output that cannot be written
    // does, exit 1.)
    if (format == "vtk" && OutputIsWrittenThrough(output))
        line.fail("--format vtk writes a series of files beside OUT, so OUT must name a regular file, and '" + output +
                  "' names a descriptor, a FIFO or a device");
    // The collection names the record files in XML, which holds printable
    // UTF-8 alone: a stem of other bytes could not name them.
    if (format == "vtk" && ShownName(VtkStem(output)) != VtkStem(output))
        line.fail("--format vtk names the record files inside OUT, an XML file, which holds no control characters "
                  "and nothing but UTF-8, and the name " + ShownName(VtkStem(output)) + " has other bytes");
    RefuseOutputOverInput(line, {input}, ExportOutputs(format, output));

    const ResultContents c = ReadResultFile(input);
    RequireUsableRecords(c);
    WarnIfNotAsTheProgramWrites(c);
    if (format == "npy")
        WriteOutputFile(output, EncodeNpy(c.records));
    else if (format == "csv")
        WriteOutputFile(output, EncodeNodeCsv(c.records));
    else if (format == "vtk")
        WriteVtk(c.records, output);
#if DSVIEW_NETCDF
    else
        WriteOutputFile(output, EncodeNetcdf(c.records, DescribeExport(c, arguments), output));
#endif
    std::cerr << c.name << ": " << Plural(c.records.size(), "record", "records") << " exported as " << format << " to "
              << ShownName(output) << "\n";
    return 0;
}

}  // namespace

const Command ExportCommand = {
    "export",
    "write the records as numpy .npy, CSV, netCDF-4 or ParaView VTK files",
    "usage: dsview export FILE --format npy|csv|vtk|netcdf -o OUT\n"
    "\n"
    "  --format npy  OUT is a numpy array file: float64, shape (records, 21, 21),\n"
    "                a[n, i, j] = u at node (i, j) of record n, bit for bit.\n"
    "                numpy.load(OUT) reads it as it is.\n"
    "  --format csv  OUT is a table with the header record,level,t,i,j,x,y,u and\n"
    "                one row a node; every number reads back exactly.\n"
    "  --format vtk  OUT is a ParaView collection (.pvd) listing the records with\n"
    "                their times; each record goes to its own VTK image file\n"
    "                (structured points, 21 x 21 nodes, spacing 0.05) named\n"
    "                STEM_000.vti, STEM_001.vti, ... beside OUT, where STEM is\n"
    "                OUT's name without .pvd (OUT's directory is made\n"
    "                where it is missing; OUT must name a regular file, not a\n"
    "                device, a FIFO or a descriptor). Point arrays: u and\n"
    "                relative_deviation_percent, |u - exact| / exact in\n"
    "                percent. Open OUT in ParaView for a time series.\n"
    "  --format netcdf  OUT is a netCDF-4 file with the CF-1.8 conventions,\n"
    "                written by libnetcdf: coordinates time (t of each record),\n"
    "                y and x (the nodes), all dimensionless (units \"1\"), level\n"
    "                (int, 400, 402, ...), and u(time, y, x), the file's values\n"
    "                bit for bit (u[n, j, i] = node (i, j) of record n), with\n"
    "                relative_deviation_percent beside it; both shuffled and\n"
    "                deflated, which changes no bit. The global attributes name\n"
    "                the program, dsview, the exact solution, whether FILE is the\n"
    "                canonical result (with its SHA-256) and the command.\n"
    "                xarray.open_dataset(OUT) reads it. The line saying what was\n"
    "                exported goes to standard error.\n"
    "  -o, --output OUT  the file to write, where > could write it. An existing\n"
    "                file is replaced, keeping its owner, mode, ACL and\n"
    "                extended attributes, only once every new file is complete\n"
    "                and on the device: after a failure or a signal, OUT (a VTK\n"
    "                series as a whole) is all previous or all new, and no\n"
    "                temporary is left. A file that > may write but a new file\n"
    "                cannot replace (hard links, a mount point, a directory you\n"
    "                cannot write, another user's file) is written in place, as\n"
    "                > does, and dsview says so. A symbolic link stays, its\n"
    "                target is written. /dev/stdout, /dev/fd/N, a FIFO or a\n"
    "                device is written through, so >> appends. OUT may not be\n"
    "                FILE itself. 'man dsview' says more.\n"
    "\n"
    "FILE may be the file of a failed run: its whole records are exported.\n",
    RunExport,
};

}  // namespace dsview
