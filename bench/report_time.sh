#!/usr/bin/env bash
# Times `dsview report` on a complete run (the page alone, with --against a
# second file, with --animation) beside `dsview check` of the same file (the
# reading and checking every report does), and prints the best and median
# CPU and wall times of each over RUNS runs, and the size of each page.
#
# Usage: bench/report_time.sh [BUILD_DIR] [RUNS]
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
cp "$work/ds.dat" "$work/other.dat"
dsview=$build/dsview

# One run: appends "cpu wall" in seconds (cpu = user + system) to $1.
time_run() {
  local times=$1 TIMEFORMAT="%3U %3S %3R"
  shift
  { time "$@" > /dev/null 2>&1 ; } 2> "$work/t"
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/t" >> "$times"
}

names=(check report "report --against" "report --animation")
commands=(
  "check $work/ds.dat"
  "report $work/ds.dat -o $work/plain.html"
  "report $work/ds.dat -o $work/against.html --against $work/other.dat"
  "report $work/ds.dat -o $work/animation.html --animation"
)
for ((k = 0; k < ${#names[@]}; ++k)); do : > "$work/times$k"; done
for ((i = 0; i < runs; ++i)); do
  for ((k = 0; k < ${#names[@]}; ++k)); do
    # shellcheck disable=SC2086  # the command line is a word list
    time_run "$work/times$k" "$dsview" ${commands[$k]}
  done
done

# best and median of column $2 of file $1
best_median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.3f %.3f", v[1], v[int((NR + 1) / 2)] }'; }
echo "runs of each: $runs (a complete run, 201 records)"
printf "%-22s %9s %9s %9s %9s %11s\n" "" "cpu best" "median" "wall best" "median" "page bytes"
pages=("" plain.html against.html animation.html)
for ((k = 0; k < ${#names[@]}; ++k)); do
  read -r cb cm <<< "$(best_median "$work/times$k" 1)"
  read -r wb wm <<< "$(best_median "$work/times$k" 2)"
  size=-
  [ -z "${pages[$k]}" ] || size=$(stat -c %s "$work/${pages[$k]}")
  printf "%-22s %9s %9s %9s %9s %11s\n" "${names[$k]}" "$cb" "$cm" "$wb" "$wm" "$size"
done
