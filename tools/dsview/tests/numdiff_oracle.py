#!/usr/bin/env python3
"""dsview compare with a tolerance against numdiff(1) on the CSV exports.

For each pair of values, two one-record result files differ in node (0,0)
only. `dsview compare A B` with a tolerance and numdiff with the same
tolerance on `dsview export --format csv` of both files must give the same
verdict, and the one the table expects.

How the tolerances map:
  --absolute A   numdiff -a A: both bound |a - b|. numdiff reads the decimal
                 text of the export (the shortest that reads back as the
                 double), so the limits lie well clear of the figures.
  --relative R   numdiff -r R/(1-R), for R < 1. dsview divides by the larger
                 magnitude, numdiff by the smaller; for values of one sign,
                 d = |a-b|/max and n = |a-b|/min satisfy n = d/(1-d). Values
                 of opposite signs never pass R < 1 in either (d >= 1,
                 n >= 2), nor a zero against a non-zero value (d = 1, numdiff's
                 relative error is infinite).
  --ulps N       numdiff -a (N + 1/2) ulps of the pair's binade: the same
                 verdict for pairs within one binade.
dsview reads a tolerance as the double nearest it: among subnormals that
moves it far (8e-324 is read as 2 units, 9.88e-324), so the subnormal limits
here are those whose nearest double keeps the verdict (6e-324 is 1 unit).
Without a tolerance dsview compares bits and numdiff numbers: +0 and -0
differ for dsview and not for numdiff, so that pair is compared with
--absolute 0 against -a 0.

Usage: numdiff_oracle.py DSVIEW
Exit 77 (skipped) where numdiff is not installed.
"""
import decimal
import math
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

NODES = 21 * 21
TINY = 5e-324  # the smallest subnormal


def up(v, steps=1):
    for _ in range(steps):
        v = math.nextafter(v, math.inf)
    return v


def ulps_limit(n, binade_unit):
    # As decimal text: (n + 1/2) subnormal units are no double.
    return format(decimal.Decimal(binade_unit) * (n + decimal.Decimal("0.5")), ".6e")


def relative_limit(r):
    return repr(r / (1.0 - r))


ULP_1 = 2.0 ** -52      # in [1, 2)
ULP_2 = 2.0 ** -51      # in [2, 4)
X = 3.8651759841245523  # record 7's node (3,4) of a complete run
# name, a, b, dsview options, numdiff options, within the tolerance
CASES = [
    ("1 ulp, 1 ulp allowed", 1.0, up(1.0), ["--ulps", "1"], ["-a", ulps_limit(1, ULP_1)], True),
    ("1 ulp, none allowed", 1.0, up(1.0), ["--ulps", "0"], ["-a", ulps_limit(0, ULP_1)], False),
    ("1 ulp, relative 3e-16", 1.0, up(1.0), ["--relative", "3e-16"], ["-r", relative_limit(3e-16)], True),
    ("1 ulp, relative 1e-16", 1.0, up(1.0), ["--relative", "1e-16"], ["-r", relative_limit(1e-16)], False),
    ("1 ulp, absolute 3e-16", 1.0, up(1.0), ["--absolute", "3e-16"], ["-a", "3e-16"], True),
    ("1 ulp, absolute 1e-16", 1.0, up(1.0), ["--absolute", "1e-16"], ["-a", "1e-16"], False),
    ("3 ulps, 3 allowed", X, up(X, 3), ["--ulps", "3"], ["-a", ulps_limit(3, ULP_2)], True),
    ("3 ulps, 2 allowed", X, up(X, 3), ["--ulps", "2"], ["-a", ulps_limit(2, ULP_2)], False),
    ("3 ulps, relative 4e-16", X, up(X, 3), ["--relative", "4e-16"], ["-r", relative_limit(4e-16)], True),
    ("3 ulps, relative 3e-16", X, up(X, 3), ["--relative", "3e-16"], ["-r", relative_limit(3e-16)], False),
    ("3 ulps, absolute 1.5e-15", X, up(X, 3), ["--absolute", "1.5e-15"], ["-a", "1.5e-15"], True),
    ("3 ulps, absolute 1.2e-15", X, up(X, 3), ["--absolute", "1.2e-15"], ["-a", "1.2e-15"], False),
    ("3 ulps, 1 ulp or absolute 1.5e-15", X, up(X, 3), ["--ulps", "1", "--absolute", "1.5e-15"],
     ["-a", "1.5e-15", "-r", relative_limit(1e-16)], True),
    ("opposite signs, relative 0.5", 1.5, -1.5, ["--relative", "0.5"], ["-r", relative_limit(0.5)], False),
    ("opposite signs, absolute 3.5", 1.5, -1.5, ["--absolute", "3.5"], ["-a", "3.5"], True),
    ("opposite signs, absolute 2.5", 1.5, -1.5, ["--absolute", "2.5"], ["-a", "2.5"], False),
    ("zero and 1e-300, relative 0.5", 0.0, 1e-300, ["--relative", "0.5"], ["-r", relative_limit(0.5)], False),
    ("zero and 1e-300, absolute 2e-300", 0.0, 1e-300, ["--absolute", "2e-300"], ["-a", "2e-300"], True),
    ("zero and 1e-300, absolute 5e-301", 0.0, 1e-300, ["--absolute", "5e-301"], ["-a", "5e-301"], False),
    ("+0 and -0, absolute 0", 0.0, -0.0, ["--absolute", "0"], ["-a", "0"], True),
    ("subnormals 2 ulps apart, 2 allowed", TINY, 3 * TINY, ["--ulps", "2"], ["-a", ulps_limit(2, TINY)], True),
    ("subnormals 2 ulps apart, 1 allowed", TINY, 3 * TINY, ["--ulps", "1"], ["-a", ulps_limit(1, TINY)], False),
    ("subnormals, relative 0.7", TINY, 3 * TINY, ["--relative", "0.7"], ["-r", relative_limit(0.7)], True),
    ("subnormals, relative 0.6", TINY, 3 * TINY, ["--relative", "0.6"], ["-r", relative_limit(0.6)], False),
    ("subnormals, absolute 1.2e-323", TINY, 3 * TINY, ["--absolute", "1.2e-323"], ["-a", "1.2e-323"], True),
    ("subnormals, absolute 6e-324", TINY, 3 * TINY, ["--absolute", "6e-324"], ["-a", "6e-324"], False),
]


def write_record(path, first):
    values = [first] + [1.0] * (NODES - 1)
    path.write_bytes(struct.pack("<%dd" % NODES, *values))


def verdict(command, what):
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode not in (0, 1):
        raise SystemExit(f"{what} exited {run.returncode}: {' '.join(command)}\n{run.stdout}{run.stderr}")
    return run.returncode == 0


def main():
    dsview = sys.argv[1]
    numdiff = shutil.which("numdiff")
    if numdiff is None:
        print("numdiff is not installed (Debian package numdiff): skipped")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        print(f"{'pair and tolerance':40} {'dsview':>8} {'numdiff':>8}  numdiff options")
        for name, a, b, ours, theirs, within in CASES:
            files = []
            for label, value in (("a", a), ("b", b)):
                record, csv = work / f"{label}.dat", work / f"{label}.csv"
                write_record(record, value)
                subprocess.run([dsview, "export", str(record), "--format", "csv", "-o", str(csv)], check=True,
                               stdout=subprocess.DEVNULL)
                files += [record, csv]
            dsview_says = verdict([dsview, "compare", str(files[0]), str(files[2])] + ours, "dsview compare")
            numdiff_says = verdict([numdiff, "-q", "-s", ", \n"] + theirs + [str(files[1]), str(files[3])], "numdiff")
            shown = lambda passes: "passes" if passes else "differs"
            print(f"{name:40} {shown(dsview_says):>8} {shown(numdiff_says):>8}  {' '.join(theirs)}")
            if dsview_says != within or numdiff_says != within:
                failures.append(f"{name}: expected {shown(within)}, dsview {shown(dsview_says)}, "
                                f"numdiff {shown(numdiff_says)}")
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(CASES) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
