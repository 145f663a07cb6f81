#!/usr/bin/env bash
# Times whole runs of two programs that each write ds.dat in their current
# directory, alternating the two, and prints the best, median and worst CPU
# and wall times of each, their ratios (first / second), and whether the two
# files are the same.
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

# best, median and worst of column $2 of file $1
stat() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.3f %.3f %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
read -r ab am ax <<< "$(stat "$work/a.txt" 1)"
read -r bb bm bx <<< "$(stat "$work/b.txt" 1)"
read -r awb awm awx <<< "$(stat "$work/a.txt" 2)"
read -r bwb bwm bwx <<< "$(stat "$work/b.txt" 2)"
echo "runs of each: $runs"
printf "%-28s %8s %8s %8s\n" "" best median worst
printf "%-28s %8s %8s %8s\n" "$name_a cpu s" "$ab" "$am" "$ax"
printf "%-28s %8s %8s %8s\n" "$name_b cpu s" "$bb" "$bm" "$bx"
printf "%-28s %8s %8s %8s\n" "$name_a wall s" "$awb" "$awm" "$awx"
printf "%-28s %8s %8s %8s\n" "$name_b wall s" "$bwb" "$bwm" "$bwx"
awk -v n="$name_a/$name_b" -v a="$ab" -v b="$bb" -v c="$am" -v d="$bm" -v e="$awb" -v f="$bwb" -v g="$awm" -v h="$bwm" \
    -v i="$ax" -v j="$bx" -v k="$awx" -v l="$bwx" 'BEGIN {
  printf "ratio %s cpu:  best %.3f  median %.3f  worst %.3f\n", n, a / b, c / d, i / j
  printf "ratio %s wall: best %.3f  median %.3f  worst %.3f\n", n, e / f, g / h, k / l }'
if cmp -s "$work/a/ds.dat" "$work/b/ds.dat"; then
  echo "ds.dat: identical"
else
  echo "ds.dat: differs between the two"
fi
