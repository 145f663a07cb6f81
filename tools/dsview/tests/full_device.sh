#!/usr/bin/env bash
# Exports onto a full device and a read-only one: a 1 MB tmpfs in a private
# mount namespace (unshare, no privileges needed where user namespaces are
# allowed; skipped elsewhere). A failed export keeps the previous file as it
# was, leaves no temporary and no part of a VTK series.
# Usage: full_device.sh DSVIEW HOPSCOTCH
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  dsview=$1 hopscotch=$2
  if ! unshare -r -m true 2> /dev/null; then
    echo "no private mount namespace here (unshare -r -m): skipped"
    exit 77
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && "$hopscotch")
  unshare -r -m bash "$0" --inside "$dsview" "$work"
  exit
fi
dsview=$2 work=$3
fail() { echo "full device: $*" >&2; exit 1; }
small=$work/small
mkdir "$small"
mount -t tmpfs -o size=1m tmpfs "$small"
only() {  # the files in $small are exactly these
  [ "$(cd "$small" && ls -A | tr '\n' ' ')" = "$* " ] || fail "files left: $(ls -A "$small")"
}

# CSV (5 MB) does not fit: the previous u.csv stays.
echo previous > "$small/u.csv"
status=0
err=$("$dsview" export "$work/ds.dat" --format csv -o "$small/u.csv" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "csv export exited $status"
[ "$err" = "dsview: $small/u.csv: cannot write output file: No space left on device" ] || fail "csv: $err"
[ "$(cat "$small/u.csv")" = previous ] || fail "the previous u.csv was lost"
only u.csv

# A VTK series (about 50 files fit) is complete or absent.
status=0
err=$("$dsview" export "$work/ds.dat" --format vtk -o "$small/ds.pvd" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "vtk export exited $status"
[[ $err == *"cannot write output file: No space left on device" ]] || fail "vtk: $err"
only u.csv

# The .npy (about 700 kB) fits once; a second export over it needs room for
# both until the rename, fails, and leaves the first whole.
"$dsview" export "$work/ds.dat" --format npy -o "$small/u.npy" > /dev/null
cp "$small/u.npy" "$work/first.npy"
status=0
"$dsview" export "$work/ds.dat" --format npy -o "$small/u.npy" 2> /dev/null || status=$?
[ "$status" -eq 1 ] || fail "second npy export exited $status"
cmp "$small/u.npy" "$work/first.npy" || fail "the first u.npy was damaged"
only u.csv u.npy

# Read-only: nothing is made, nothing changes.
rm "$small/u.npy"
mount -o remount,ro "$small"
status=0
err=$("$dsview" export "$work/ds.dat" --format vtk -o "$small/vtk/ds.pvd" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "read-only vtk export exited $status"
[[ $err == *"cannot create output file: Read-only file system" ]] || fail "read-only: $err"
status=0
"$dsview" history "$work/ds.dat" -o "$small/u.csv" 2> /dev/null || status=$?
[ "$status" -eq 1 ] || fail "read-only history exited $status"
[ "$(cat "$small/u.csv")" = previous ] || fail "u.csv changed on a read-only device"
only u.csv
