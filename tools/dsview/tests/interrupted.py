"""SIGINT, SIGTERM and SIGHUP sent to an export from outside, at moments
spread over its whole run: before it writes, while it writes, during its
commit (slowed by the fault shim, so that many signals land there) and
after it. Wherever a signal lands, the invariant holds: dsview exits 0 or
ends by that signal, each output is its whole previous version or its whole
new one (a VTK series all previous or all new, a series in a directory made
for it all new or absent) and nothing else is left.

Nothing here depends on when a signal arrives: the moments only spread the
signals; each run is judged by the invariant alone, so a loaded machine
changes which outcome a run has, never whether it passes. The counts of
outcomes are printed for information.

usage: interrupted.py DSVIEW HOPSCOTCH FAULT_SHIM
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

dsview, hopscotch, shim = (os.path.abspath(a) for a in sys.argv[1:4])
scratch = tempfile.TemporaryDirectory()
os.chdir(scratch.name)
subprocess.run([hopscotch], check=True, stdout=subprocess.DEVNULL)
failures = []


def contents(directory):
    """Every file under a directory, hidden ones too, by its path there,
    with its bytes (directories end in /); None where the directory is not
    there."""
    if not os.path.isdir(directory):
        return None
    result = {}
    for root, dirs, files in os.walk(directory):
        for name in dirs:
            result[os.path.relpath(os.path.join(root, name), directory) + "/"] = b""
        for name in files:
            path = os.path.join(root, name)
            result[os.path.relpath(path, directory)] = open(path, "rb").read()
    return result


def restore(directory, previous):
    shutil.rmtree(directory, ignore_errors=True)
    if previous is None:
        return
    os.makedirs(directory)
    for name, data in previous.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


# The new outputs, written without faults.
subprocess.run([dsview, "export", "ds.dat", "--format", "csv", "-o", "fresh.csv"], check=True,
               stdout=subprocess.DEVNULL)
subprocess.run([dsview, "export", "ds.dat", "--format", "vtk", "-o", "fresh/ds.pvd"], check=True,
               stdout=subprocess.DEVNULL)
fresh_series = contents("fresh")
fresh_csv = open("fresh.csv", "rb").read()
previous_series = {name: b"previous " + name.encode() + b"\n" for name in fresh_series}

# A sanitized dsview lets the shim come before its runtime.
environment = dict(os.environ, LD_PRELOAD=shim, DSVIEW_SKIP_SYNC="1",
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
# (format, output, its directory, previous contents of that directory,
#  the new contents, a rename's slowness in microseconds, the moments)
cases = [
    ("vtk", "series/ds.pvd", "series", previous_series, fresh_series, 2000,
     [0, 0.002, 0.01, 0.03, 0.06, 0.1, 0.15, 0.2, 0.3, 0.45, 0.6, 0.9]),
    ("vtk", "made/for/it/ds.pvd", "made", None,
     dict({"for/": b"", "for/it/": b""}, **{"for/it/" + name: data for name, data in fresh_series.items()}), 2000,
     [0, 0.01, 0.05, 0.1, 0.2, 0.4, 0.8]),
    ("csv", "out/u.csv", "out", {"u.csv": b"previous\n"}, {"u.csv": fresh_csv}, 50000,
     [0, 0.002, 0.01, 0.03, 0.06, 0.1, 0.2, 0.4]),
]
outcomes = {}
for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    for fmt, output, directory, previous, new, slowness, moments in cases:
        for moment in moments:
            restore(directory, previous)
            child = subprocess.Popen([dsview, "export", "ds.dat", "--format", fmt, "-o", output],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     env=dict(environment, DSVIEW_SLOW_RENAME=str(slowness)))
            time.sleep(moment)
            if child.poll() is None:
                child.send_signal(sig)
            _, err = child.communicate()
            status = child.returncode
            got = contents(directory)
            what = "%s %s after %gs" % (sig.name, output, moment)
            if status not in (0, -sig):
                failures.append("%s: exit %d: %s" % (what, status, err.decode(errors="replace").strip()))
            if got == previous:
                kind = "previous"
            elif got == new:
                kind = "new"
            else:
                kind = "mixed"
                failures.append("%s: neither the previous nor the new outputs: %s" % (what, sorted(got)[:5]))
            key = (output, "signalled" if status == -sig else "finished", kind)
            outcomes[key] = outcomes.get(key, 0) + 1
            shutil.rmtree(directory, ignore_errors=True)

for (output, ended, kind), count in sorted(outcomes.items()):
    print("%-20s %-9s %-8s %d" % (output, ended, kind, count))
for failure in failures:
    print("FAILED: " + failure)
os.chdir("/")
scratch.cleanup()
sys.exit(1 if failures else 0)
