"""dsview's files in the programs people read them with, value for value.

numpy: README's lines give the records and the program's level times bit
for bit, and they and those of the manual page hopscotch(1) keep the whole
records of the file that a run stopped by `ulimit -f 100` leaves. VTK (Debian's python3-vtk9): every .vti of an exported series opens
in vtkXMLImageDataReader with u, its geometry and its time bit for bit, and
the .pvd lists them with those times. Pillow (python3-pil): the PNG of
`plot` and frames of the GIF of `animate` decode to the pixels dsview drew.

usage: other_readers.py DSVIEW HOPSCOTCH PICTURE_REFERENCE README MANUAL_PAGE
Exit 77 (skipped) when a reader is not installed.
"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

MISSING = []
try:
    import numpy as np
except ImportError:
    MISSING.append("numpy (Debian package python3-numpy)")
try:
    from vtkmodules.util.numpy_support import vtk_to_numpy
    from vtkmodules.vtkIOXML import vtkXMLImageDataReader
except ImportError:
    MISSING.append("VTK (Debian package python3-vtk9)")
try:
    from PIL import Image
except ImportError:
    MISSING.append("Pillow (Debian package python3-pil)")
if MISSING:
    print("not installed: " + ", ".join(MISSING) + ": skipped")
    sys.exit(77)

dsview, hopscotch, reference, readme, manual_page = (os.path.abspath(a) for a in sys.argv[1:6])
scratch = tempfile.TemporaryDirectory()
work = scratch.name
FRAMES = [0, 1, 2, 21, 200]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def bits(values):
    return np.ascontiguousarray(values, dtype="<f8").view("<u8")


os.chdir(work)
subprocess.run([hopscotch], check=True)
subprocess.run([reference, "ds.dat", work] + [str(f) for f in FRAMES], check=True)
raw = np.fromfile("ds.dat", dtype="<f8").reshape(201, 21, 21)
times = np.array([int(line, 16) for line in open("times.txt")], dtype=np.uint64)
check(len(times) == 201, "201 level times from the program")

# ----- numpy: the README's own lines ---------------------------------------
text = open(readme, encoding="utf-8").read()
section = text[text.index("## The result file `ds.dat`"):]
section = section[:section.index("\n## ", 1)]
blocks = ["\n".join(line[4:] for line in block.split("\n"))
          for block in re.findall(r"((?:\n    [^\n]*|\n)+)", section)]
loading = next(block for block in blocks if "import numpy" in block)
portable = next(block for block in blocks if "def level_time" in block)
names = {}
exec(loading, names)
check(bits(names["u"]).tobytes() == bits(raw).tobytes(), "README: u is the file's values")
check(np.array_equal(bits(names["t"]), times), "README: t is the program's level time in every record: %d differ"
      % np.count_nonzero(bits(names["t"]) != times))
exec(portable, names)
check(np.array_equal(bits(names["t"]), times), "README: level_time() is the program's level time: %d differ"
      % np.count_nonzero(bits(names["t"]) != times))
# A failed run's file, as a file-size limit of 100 KiB leaves it (102400
# bytes: 29 whole records and 88 bytes of the next): the README's lines and
# the manual page's keep its whole records.
with open("ds.dat", "rb") as whole, open("short.dat", "wb") as short:
    short.write(whole.read(100 * 1024))
names = {}
exec(loading.replace('"ds.dat"', '"short.dat"'), names)
check(names["u"].shape == (29, 21, 21) and bits(names["u"]).tobytes() == bits(raw[:29]).tobytes(),
      "README: the whole records of a failed run's file")

# ----- numpy: the manual page's lines, as roff prints them ------------------
page = open(manual_page, encoding="utf-8").read()
example = page[page.index("Load the result with numpy"):]
example = example[example.index("\n.nf\n") + 5:example.index("\n.fi\n")]
example = example.replace("\\-", "-").replace("\\e", "\\")
for name, records in (("ds.dat", 201), ("short.dat", 29)):
    names = {}
    try:
        exec(example.replace('"ds.dat"', '"%s"' % name), names)
    except Exception as error:
        names["u"] = None
        print("hopscotch(1) on %s: %s: %s" % (name, type(error).__name__, error))
    check(names["u"] is not None and names["u"].shape == (records, 21, 21)
          and bits(names["u"]).tobytes() == bits(raw[:records]).tobytes(),
          "hopscotch(1): the whole records of %s" % name)

# ----- VTK ------------------------------------------------------------------
subprocess.run([dsview, "export", "ds.dat", "--format", "vtk", "-o", "vtk/ds.pvd"], check=True,
               stdout=subprocess.DEVNULL)
collection = ElementTree.parse("vtk/ds.pvd").getroot()
check(collection.get("type") == "Collection", ".pvd is a VTK collection")
datasets = collection.findall("./Collection/DataSet")
check(len(datasets) == 201, ".pvd lists 201 data sets")
listed = np.array([float(d.get("timestep")) for d in datasets])
check(np.array_equal(bits(listed), times), ".pvd timesteps are the program's level times")
for n, dataset in enumerate(datasets):
    reader = vtkXMLImageDataReader()
    reader.SetFileName(os.path.join("vtk", dataset.get("file")))
    reader.Update()
    image = reader.GetOutput()
    where = "vtk record %d" % n
    check(image.GetDimensions() == (21, 21, 1), where + ": 21 x 21 x 1 points")
    check(image.GetSpacing() == (0.05, 0.05, 0.05) and image.GetOrigin() == (0.0, 0.0, 0.0),
          where + ": spacing 0.05 from the origin")
    u = vtk_to_numpy(image.GetPointData().GetArray("u"))
    # VTK runs x (i) fastest: point i + 21 j is node (i, j).
    check(np.array_equal(bits(u), bits(raw[n].T.ravel())), where + ": u bit for bit")
    deviation = vtk_to_numpy(image.GetPointData().GetArray("relative_deviation_percent"))
    check(deviation.shape == (441,) and 0 <= deviation.min() and deviation.max() < 7, where + ": deviation in percent")
    time = vtk_to_numpy(image.GetFieldData().GetArray("TimeValue"))
    check(np.array_equal(bits(time), times[n:n + 1]), where + ": TimeValue is the level time")

# ----- Pillow ---------------------------------------------------------------
subprocess.run([dsview, "plot", "ds.dat", "-o", "last.png"], check=True, stdout=subprocess.DEVNULL)
with Image.open("last.png") as png:
    check(png.format == "PNG" and png.mode == "RGB", "PNG: an RGB picture")
    check(png.tobytes() == open("plot.rgb", "rb").read(), "PNG: every pixel as drawn")
subprocess.run([dsview, "animate", "ds.dat", "-o", "run.gif"], check=True, stdout=subprocess.DEVNULL)
with Image.open("run.gif") as gif:
    check(gif.format == "GIF" and gif.n_frames == 201, "GIF: 201 frames")
    check(gif.info.get("loop") == 0 and gif.info.get("duration") == 100, "GIF: loops for ever, 10 frames a second")
    for frame in FRAMES:
        gif.seek(frame)
        check(gif.convert("RGB").tobytes() == open("frame_%d.rgb" % frame, "rb").read(),
              "GIF frame %d: every pixel as drawn" % frame)

print("%d failures" % len(failures))
os.chdir("/")
scratch.cleanup()
sys.exit(1 if failures else 0)
