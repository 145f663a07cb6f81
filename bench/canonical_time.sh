#!/usr/bin/env bash
# What the canonical records cost: `dsview compare FILE --canonical`, which
# makes them with the program's solver in memory, beside `dsview compare
# FILE COPY`, which reads a copy instead; `check` of the canonical file (its
# SHA-256 only) beside `check` of a file one ulp off (SHA-256, the solver and
# a comparison); and the netCDF export beside the npy one. Prints the best
# and median CPU and wall times of each over RUNS runs.
#
# Usage: bench/canonical_time.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a configured and built tree (default: build-test), with
#              hopscotch and dsview in its top directory
#   RUNS       runs of each command (default: 15)
set -euo pipefail
build=$(cd "${1:-build-test}" && pwd)
runs=${2:-15}
for p in "$build/hopscotch" "$build/dsview"; do
  [ -x "$p" ] || { echo "missing $p (build the targets hopscotch and dsview)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$build/hopscotch" > /dev/null)
cp "$work/ds.dat" "$work/copy.dat"
# node (4,5) of record 5 one ulp nearer zero (the bytes of a double are
# little-endian: its lowest bit is the first byte's)
cp "$work/ds.dat" "$work/ulp.dat"
offset=$(( (5 * 441 + 4 * 21 + 5) * 8 ))
byte=$(od -An -tu1 -j "$offset" -N1 "$work/ds.dat" | tr -d ' ')
printf "$(printf '\\%03o' $(( byte ^ 1 )))" | dd of="$work/ulp.dat" bs=1 seek="$offset" conv=notrunc status=none
dsview=$build/dsview

time_run() {
  local times=$1 TIMEFORMAT="%3U %3S %3R"
  shift
  { time "$@" > /dev/null 2>&1 ; } 2> "$work/t"
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/t" >> "$times"
}

names=("compare with a copy" "compare --canonical" "check (canonical)" "check (one ulp off)" "export npy"
       "export netcdf")
commands=(
  "compare $work/ds.dat $work/copy.dat"
  "compare $work/ds.dat --canonical"
  "check $work/ds.dat"
  "check $work/ulp.dat"
  "export $work/ds.dat --format npy -o $work/u.npy"
  "export $work/ds.dat --format netcdf -o $work/ds.nc"
)
for ((k = 0; k < ${#names[@]}; ++k)); do : > "$work/times$k"; done
for ((i = 0; i < runs; ++i)); do
  for ((k = 0; k < ${#names[@]}; ++k)); do
    # shellcheck disable=SC2086  # the command line is a word list
    time_run "$work/times$k" "$dsview" ${commands[$k]}
  done
done

best_median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.3f %.3f", v[1], v[int((NR + 1) / 2)] }'; }
echo "runs of each: $runs (a complete run, 201 records)"
printf "%-22s %9s %9s %9s %9s\n" "" "cpu best" "median" "wall best" "median"
for ((k = 0; k < ${#names[@]}; ++k)); do
  read -r cb cm <<< "$(best_median "$work/times$k" 1)"
  read -r wb wm <<< "$(best_median "$work/times$k" 2)"
  printf "%-22s %9s %9s %9s %9s\n" "${names[$k]}" "$cb" "$cm" "$wb" "$wm"
done
"$dsview" check "$work/ulp.dat" | grep -q "not canonical: .* 1 of 88641 values differs, by up to 1 ulp" ||
  echo "canonical_time.sh: ulp.dat is not one ulp off" >&2
printf "netCDF file: %s bytes; npy file: %s bytes\n" "$(stat -c %s "$work/ds.nc")" "$(stat -c %s "$work/u.npy")"
