"""dsview's netCDF export as the readers of netCDF see it.

Debian's xarray (python3-xarray over python3-netcdf4) opens the export of a
complete run, of a run one ulp off and of a failed run's file: u is the
file's values bit for bit, reached through the labels time, x and y (the
level time of the program, the nodes as the CSV export gives them), level
is 400, 402, ..., and the CF attributes are there. ncdump -h (netcdf-bin)
reads the file. An export to /dev/stdout and to a FIFO, which libnetcdf could
not write itself, is the same file. The xarray lines of docs/dsview.md run
as they are shown, with their output.

usage: netcdf_export.py DSVIEW HOPSCOTCH PICTURE_REFERENCE DOCS_DSVIEW_MD
"""

import csv
import doctest
import os
import re
import shutil
import subprocess
import sys
import tempfile

MISSING = []
try:
    import numpy as np
    import xarray
    import netCDF4  # noqa: F401  (the engine xarray opens the file with)
except ImportError as e:
    MISSING.append(f"{e.name} (Debian packages python3-xarray, python3-netcdf4)")
if not shutil.which("ncdump"):
    MISSING.append("ncdump (Debian package netcdf-bin)")
if MISSING:
    print("not installed: " + ", ".join(MISSING) + ": skipped")
    sys.exit(77)

dsview, hopscotch, reference, docs = (os.path.abspath(a) for a in sys.argv[1:5])
NCDUMP = shutil.which("ncdump")
CANONICAL = "72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def bits(values):
    return np.ascontiguousarray(values, dtype="<f8").view("<u8")


def export(source, output, **kwargs):
    return subprocess.run([dsview, "export", source, "--format", "netcdf", "-o", output],
                          capture_output=True, text=True, **kwargs)


def check_dataset(path, raw, name, source_says, history):
    """The file at `path` against the whole records `raw` of a result file."""
    records = raw.shape[0]
    with xarray.open_dataset(path) as ds:
        check(ds.u.dtype == np.float64, f"{name}: u is float64")
        check(dict(ds.sizes) == {"time": records, "y": 21, "x": 21}, f"{name}: dimensions {dict(ds.sizes)}")
        check(ds.u.dims == ("time", "y", "x"), f"{name}: u's dimensions {ds.u.dims}")
        # Through the labels: every value at its time and node.
        check(np.array_equal(bits(ds.time.values), times[:records]), f"{name}: time is the program's t")
        check(np.array_equal(bits(ds.x.values), bits(nodes)) and np.array_equal(bits(ds.y.values), bits(nodes)),
              f"{name}: x and y are the program's nodes")
        by_label = ds.u.transpose("time", "x", "y").values
        check(np.array_equal(bits(by_label), bits(raw)), f"{name}: u bit for bit, time x y")
        for n, i, j in [(0, 0, 0), (records - 1, 5, 10), (records // 2, 20, 3)]:
            value = ds.u.sel(time=ds.time.values[n], x=nodes[i], y=nodes[j]).values
            check(bits(value) == bits(raw[n, i, j]), f"{name}: u at record {n} node ({i},{j}) by its labels")
        check(ds.level.dtype == np.int32 and list(ds.level.values) == list(range(400, 400 + 2 * records, 2)),
              f"{name}: level 400, 402, ...")
        check("level" in ds.coords, f"{name}: level is a coordinate of u")
        for coordinate, axis in [("time", "T"), ("x", "X"), ("y", "Y")]:
            attrs = ds[coordinate].attrs
            check(attrs.get("axis") == axis and attrs.get("units") == "1" and attrs.get("long_name"),
                  f"{name}: {coordinate} has axis {axis}, units 1 and a long_name: {attrs}")
        check(ds.u.attrs.get("units") == "1" and ds.u.attrs.get("long_name"), f"{name}: u's units and long_name")
        deviation = ds.relative_deviation_percent
        check(deviation.attrs.get("units") == "percent", f"{name}: the deviation is in percent")
        check(float(abs(deviation.isel(time=0)).max()) == 0.0, f"{name}: record 0 has no deviation")
        g = ds.attrs
        check(g.get("Conventions") == "CF-1.8", f"{name}: Conventions {g.get('Conventions')}")
        check(g.get("title", "").startswith("Odd-even hopscotch solution"), f"{name}: title")
        check(g.get("exact_solution") == "u(x, y, t) = exp(x + y + sin(t))", f"{name}: exact solution")
        check(g.get("history") == history, f"{name}: history {g.get('history')!r}")
        check(source_says in g.get("source", ""), f"{name}: source says {source_says!r}: {g.get('source')!r}")
        check(g.get("source", "").startswith("hopscotch "), f"{name}: source names the program")
        check("dsview " in g.get("source", ""), f"{name}: source names dsview")


scratch = tempfile.TemporaryDirectory()
work = scratch.name
os.chdir(work)
subprocess.run([hopscotch], check=True)
subprocess.run([reference, "ds.dat", work, "0"], check=True, capture_output=True)
raw = np.fromfile("ds.dat", dtype="<f8").reshape(201, 21, 21)
times = np.array([int(line, 16) for line in open("times.txt")], dtype=np.uint64)
subprocess.run([dsview, "export", "ds.dat", "--format", "csv", "-o", "u.csv"], check=True, capture_output=True)
nodes = np.zeros(21)
with open("u.csv") as table:
    for row in csv.DictReader(table):
        if row["record"] != "0":
            break
        nodes[int(row["i"])] = float(row["x"])

# A complete run, the canonical result.
run = export("ds.dat", "ds.nc")
check(run.returncode == 0 and run.stdout == "" and run.stderr == "ds.dat: 201 records exported as netcdf to ds.nc\n",
      f"export of the complete run: {run.returncode} {run.stdout!r} {run.stderr!r}")
check_dataset("ds.nc", raw, "complete run", "canonical: byte for byte the canonical result, SHA-256 " + CANONICAL,
              "dsview export ds.dat --format netcdf -o ds.nc")

# ncdump reads the header.
header = subprocess.run([NCDUMP, "-h", "ds.nc"], capture_output=True, text=True)
check(header.returncode == 0, f"ncdump -h: {header.stderr}")
for line in ["\ttime = 201 ;", "\tdouble u(time, y, x) ;", "\tint level(time) ;", '\t\t:Conventions = "CF-1.8" ;',
             '\t\tx:axis = "X" ;', '\t\ttime:units = "1" ;']:
    check(line + "\n" in header.stdout, f"ncdump -h shows {line!r}")
storage = subprocess.run([NCDUMP, "-hs", "ds.nc"], capture_output=True, text=True).stdout
check('u:_Shuffle = "true" ;' in storage and "u:_DeflateLevel = " in storage, "u is shuffled and deflated")

# One value one ulp off: a complete run, not the canonical one.
off = raw.copy()
off[5, 4, 5] = np.nextafter(off[5, 4, 5], 0.0)
off.tofile("off by one.dat")
run = export("off by one.dat", "off.nc")
check(run.returncode == 0, f"export of the file one ulp off: {run.stderr}")
check_dataset("off.nc", off, "one ulp off", ", not the canonical result;",
              "dsview export 'off by one.dat' --format netcdf -o off.nc")

# A failed run's file: 29 whole records and 88 bytes of the next.
with open("ds.dat", "rb") as whole, open("short.dat", "wb") as short:
    short.write(whole.read(102400))
run = export("short.dat", "short.nc")
check(run.returncode == 0, f"export of a failed run's file: {run.stderr}")
check("88 bytes of a partial record (record 29) follow the 29 whole records" in run.stderr,
      f"the partial record is named: {run.stderr!r}")
check_dataset("short.nc", raw[:29], "failed run", "the file of a failed run (the 88 bytes of a partial record",
              "dsview export short.dat --format netcdf -o short.nc")

# Written through: standard output redirected to a file, and a FIFO read
# by this script. Only history differs from an export to a file.
with open("stdout.nc", "wb") as out:
    run = subprocess.run([dsview, "export", "ds.dat", "--format", "netcdf", "-o", "/dev/stdout"], stdout=out,
                         stderr=subprocess.PIPE, text=True)
check(run.returncode == 0, f"export to /dev/stdout: {run.stderr}")
check_dataset("stdout.nc", raw, "/dev/stdout", "canonical", "dsview export ds.dat --format netcdf -o /dev/stdout")
os.mkfifo("pipe.nc")
writer = subprocess.Popen([dsview, "export", "ds.dat", "--format", "netcdf", "-o", "pipe.nc"], stderr=subprocess.PIPE)
with open("pipe.nc", "rb") as pipe:
    through = pipe.read()
writer.wait()
check(writer.returncode == 0, f"export to a FIFO: {writer.stderr.read()!r}")
with open("fifo.nc", "wb") as copy:
    copy.write(through)
check_dataset("fifo.nc", raw, "FIFO", "canonical", "dsview export ds.dat --format netcdf -o pipe.nc")
check(len(through) == os.path.getsize("ds.nc"), "the FIFO got as many bytes as the file")

# docs/dsview.md: the export line and the xarray lines after it, with the
# output they show.
text = open(docs).read()
block = re.search(r"\n    \$ dsview export ds\.dat --format netcdf -o ds\.nc\n((?:    .*\n|\n)*?)(?=\S)", text)
check(block is not None, "docs/dsview.md shows the netCDF export")
if block:
    lines = block.group(1).splitlines()
    check(lines[0] == "    ds.dat: 201 records exported as netcdf to ds.nc", f"docs: the status line {lines[0]!r}")
    session = "\n".join(line[4:] for line in lines if line.startswith("    ") and not line.startswith("    $"))
    session = session[session.index(">>>"):]
    os.environ["MPLBACKEND"] = "Agg"
    test = doctest.DocTestParser().get_doctest(session, {}, "docs/dsview.md", docs, 0)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    check(test.examples and runner.failures == 0, f"docs: the xarray lines give what they show ({runner.failures})")

if failures:
    print(f"{len(failures)} failed")
    sys.exit(1)
print("netCDF export: every check passed")
