#!/usr/bin/env bash
# Times whole runs of the program computed in the software extended type
# against the program on the x87, side by side, and prints the ratio
# soft/x87. Both must write the same ds.dat.
#
# Usage: bench/soft_vs_x87.sh [X87_BUILD] [SOFT_BUILD] [RUNS]
#   X87_BUILD   a build of the program on the x87 (default: build-test)
#   SOFT_BUILD  a build configured with -DHOPSCOTCH_SOFT_EXTENDED=ON
#               (default: build-softmode)
#   RUNS        runs of each program (default: 15)
set -euo pipefail
x87=$(cd "${1:-build-test}" && pwd)/hopscotch
soft=$(cd "${2:-build-softmode}" && pwd)/hopscotch
for p in "$x87" "$soft"; do
  [ -x "$p" ] || { echo "missing $p" >&2; exit 1; }
done
exec bash "$(dirname "$0")/time_two_programs.sh" soft "$soft" x87 "$x87" "${3:-15}"
