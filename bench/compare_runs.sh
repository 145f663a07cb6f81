#!/usr/bin/env bash
# Times whole runs of the program (hopscotch, on our correctly rounded
# exp/sin/cos) against the same program on the C library's expl/sinl/cosl
# (hopscotch_libc), alternating the two, and prints the best and median CPU
# and wall times of each and their ratios. The files differ where the C
# library does not round correctly.
#
# Usage: bench/compare_runs.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a configured and built tree (default: build-test), with
#              hopscotch and hopscotch_libc in its top directory
#   RUNS       runs of each program (default: 15)
set -euo pipefail
build=$(cd "${1:-build-test}" && pwd)
runs=${2:-15}
for p in "$build/hopscotch" "$build/hopscotch_libc"; do
  [ -x "$p" ] || { echo "missing $p (build the targets hopscotch and hopscotch_libc)" >&2; exit 1; }
done
exec bash "$(dirname "$0")/time_two_programs.sh" ours "$build/hopscotch" libc "$build/hopscotch_libc" "$runs"
