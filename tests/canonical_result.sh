#!/usr/bin/env bash
# The result file is defined bit for bit: every x86 build, on every system,
# must write exactly these bytes. A change of a rounding point, of the order
# of an operation or of a last bit of exp/sin/cos shows up here.
#
# Usage: canonical_result.sh [LAUNCHER ARGS...] PROGRAM
#   e.g. canonical_result.sh qemu-x86_64-static -cpu qemu64 build-test/hopscotch
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 [LAUNCHER ARGS...] PROGRAM" >&2; exit 2; }
command=("$@")
expected=72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && "${command[@]}")
actual=$(sha256sum "$dir/ds.dat" | cut -d' ' -f1)
if [ "$actual" != "$expected" ]; then
  echo "ds.dat has SHA-256 $actual, expected $expected" >&2
  exit 1
fi
