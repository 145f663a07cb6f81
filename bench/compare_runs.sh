#!/usr/bin/env bash
# Times whole runs of the program (hopscotch, on our correctly rounded
# exp/sin/cos) against the same program on the C library's expl/sinl/cosl
# (hopscotch_libc), alternating the two, and prints the best and median CPU
# and wall times of each and their ratios.
#
# Usage: bench/compare_runs.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a configured and built tree (default: build-test), with
#              hopscotch and hopscotch_libc in its top directory
#   RUNS       runs of each program (default: 15)
set -euo pipefail
build=$(cd "${1:-build-test}" && pwd)
runs=${2:-15}
ours="$build/hopscotch"
libc="$build/hopscotch_libc"
for p in "$ours" "$libc"; do
  [ -x "$p" ] || { echo "missing $p (build the targets hopscotch and hopscotch_libc)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours" "$work/libc"

# One run: prints "cpu wall" in seconds (cpu = user + system).
time_run() {
  local dir=$1 program=$2 TIMEFORMAT="%3U %3S %3R"
  { time ( cd "$dir" && "$program" >/dev/null ) ; } 2> "$work/t"
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/t"
}

: > "$work/ours.txt"
: > "$work/libc.txt"
for ((i = 0; i < runs; ++i)); do
  time_run "$work/ours" "$ours" >> "$work/ours.txt"
  time_run "$work/libc" "$libc" >> "$work/libc.txt"
done

# best and median of column $2 of file $1
stat() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.3f %.3f", v[1], v[int((NR + 1) / 2)] }'; }
read -r ob om <<< "$(stat "$work/ours.txt" 1)"
read -r lb lm <<< "$(stat "$work/libc.txt" 1)"
read -r owb owm <<< "$(stat "$work/ours.txt" 2)"
read -r lwb lwm <<< "$(stat "$work/libc.txt" 2)"
echo "runs of each: $runs"
printf "%-28s %8s %8s\n" "" best median
printf "%-28s %8s %8s\n" "hopscotch cpu s" "$ob" "$om"
printf "%-28s %8s %8s\n" "hopscotch_libc cpu s" "$lb" "$lm"
printf "%-28s %8s %8s\n" "hopscotch wall s" "$owb" "$owm"
printf "%-28s %8s %8s\n" "hopscotch_libc wall s" "$lwb" "$lwm"
awk -v a="$ob" -v b="$lb" -v c="$om" -v d="$lm" -v e="$owb" -v f="$lwb" -v g="$owm" -v h="$lwm" 'BEGIN {
  printf "ratio ours/libc cpu:  best %.2f  median %.2f\n", a / b, c / d
  printf "ratio ours/libc wall: best %.2f  median %.2f\n", e / f, g / h }'
if cmp -s "$work/ours/ds.dat" "$work/libc/ds.dat"; then
  echo "ds.dat: identical"
else
  echo "ds.dat: differs between the two builds (expected: the C library does not round correctly)"
fi
