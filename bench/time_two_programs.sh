#!/usr/bin/env bash
# Times whole runs of two programs that each write ds.dat in their current
# directory, alternating the two, and prints the best and median CPU and wall
# times of each, their ratios (first / second), and whether the two files are
# the same.
#
# Usage: bench/time_two_programs.sh NAME_A PROGRAM_A NAME_B PROGRAM_B [RUNS]
#   PROGRAM_x  a program, or a command line in one word list (e.g.
#              "qemu-aarch64-static build-arm64/hopscotch")
#   RUNS       runs of each program (default: 15)
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 NAME_A PROGRAM_A NAME_B PROGRAM_B [RUNS]" >&2; exit 2; }
name_a=$1 prog_a=$2 name_b=$3 prog_b=$4 runs=${5:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"

# One run: prints "cpu wall" in seconds (cpu = user + system).
time_run() {
  local dir=$1 program=$2 TIMEFORMAT="%3U %3S %3R"
  # shellcheck disable=SC2086  # a program may come with its launcher
  { time ( cd "$dir" && $program >/dev/null ) ; } 2> "$work/t"
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/t"
}

: > "$work/a.txt"
: > "$work/b.txt"
for ((i = 0; i < runs; ++i)); do
  time_run "$work/a" "$prog_a" >> "$work/a.txt"
  time_run "$work/b" "$prog_b" >> "$work/b.txt"
done

# best and median of column $2 of file $1
stat() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.3f %.3f", v[1], v[int((NR + 1) / 2)] }'; }
read -r ab am <<< "$(stat "$work/a.txt" 1)"
read -r bb bm <<< "$(stat "$work/b.txt" 1)"
read -r awb awm <<< "$(stat "$work/a.txt" 2)"
read -r bwb bwm <<< "$(stat "$work/b.txt" 2)"
echo "runs of each: $runs"
printf "%-28s %8s %8s\n" "" best median
printf "%-28s %8s %8s\n" "$name_a cpu s" "$ab" "$am"
printf "%-28s %8s %8s\n" "$name_b cpu s" "$bb" "$bm"
printf "%-28s %8s %8s\n" "$name_a wall s" "$awb" "$awm"
printf "%-28s %8s %8s\n" "$name_b wall s" "$bwb" "$bwm"
awk -v n="$name_a/$name_b" -v a="$ab" -v b="$bb" -v c="$am" -v d="$bm" -v e="$awb" -v f="$bwb" -v g="$awm" -v h="$bwm" 'BEGIN {
  printf "ratio %s cpu:  best %.2f  median %.2f\n", n, a / b, c / d
  printf "ratio %s wall: best %.2f  median %.2f\n", n, e / f, g / h }'
if cmp -s "$work/a/ds.dat" "$work/b/ds.dat"; then
  echo "ds.dat: identical"
else
  echo "ds.dat: differs between the two"
fi
