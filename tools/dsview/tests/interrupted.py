"""An export ended by SIGINT or SIGTERM while its files are being written
leaves nothing behind: no temporary, no part of the VTK series, no directory
made for it; a single output's previous file stays as it was.

The signal is sent as soon as temporary files are seen; a run that ends
before that is tried again.

usage: interrupted.py DSVIEW HOPSCOTCH
"""

import os
import signal
import subprocess
import sys
import tempfile

dsview, hopscotch = (os.path.abspath(a) for a in sys.argv[1:3])
scratch = tempfile.TemporaryDirectory()
os.chdir(scratch.name)
subprocess.run([hopscotch], check=True)
failures = []


def interrupt(sig, arguments, directory, temporaries):
    """Runs dsview and sends `sig` once `temporaries` temporary files are
    in `directory`; True when the signal ended it there."""
    for attempt in range(20):
        child = subprocess.Popen([dsview] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sent = False
        while child.poll() is None:
            try:
                names = os.listdir(directory)
            except FileNotFoundError:
                continue
            if sum(".dsview-" in name for name in names) >= temporaries:
                child.send_signal(sig)
                sent = True
                break
        status = child.wait()
        if sent and status == -sig:
            return True
        if status != 0 and not sent:
            failures.append("dsview %s exited %d" % (" ".join(arguments), status))
            return False
        subprocess.run(["rm", "-rf", "vtk"], check=True)
        with open("u.csv", "w") as previous:
            previous.write("previous\n")
    failures.append("%s never came while the files were written" % sig.name)
    return False


for sig in (signal.SIGINT, signal.SIGTERM):
    with open("u.csv", "w") as previous:
        previous.write("previous\n")
    if interrupt(sig, ["export", "ds.dat", "--format", "vtk", "-o", "vtk/series/ds.pvd"], "vtk/series", 20):
        if os.path.exists("vtk"):
            failures.append("%s left %s" % (sig.name, sorted(os.listdir("vtk"))))
    if interrupt(sig, ["export", "ds.dat", "--format", "csv", "-o", "u.csv"], ".", 1):
        if open("u.csv").read() != "previous\n":
            failures.append("%s changed u.csv" % sig.name)
        if sorted(os.listdir(".")) != ["ds.dat", "u.csv"]:
            failures.append("%s left %s" % (sig.name, sorted(os.listdir("."))))

for failure in failures:
    print("FAILED: " + failure)
os.chdir("/")
scratch.cleanup()
sys.exit(1 if failures else 0)
