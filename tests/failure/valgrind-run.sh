#!/usr/bin/env bash
# One complete run of the program under valgrind memcheck, in a directory of
# its own: no memory error, no heap allocation at all, exit code 0 and a
# ds.dat of 201 records. Valgrind carries x87 arithmetic out in double
# precision only, so the values in this ds.dat are not the program's exact
# results and are not compared.
# Usage: valgrind-run.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all \
         --track-fds=yes --log-file=valgrind.log "$program" >stdout.bin || status=$?

fail() { echo "valgrind run: $*"; cat valgrind.log; exit 1; }
[ "$status" -eq 0 ] || fail "exit code $status"
grep -q "ERROR SUMMARY: 0 errors" valgrind.log || fail "memory errors"
grep -q "total heap usage: 0 allocs" valgrind.log || fail "the run allocated memory"
[ ! -s stdout.bin ] || fail "output on standard output"
size=$(stat -c %s ds.dat)
[ "$size" -eq 709128 ] || fail "ds.dat has $size bytes"
echo "valgrind run: 0 errors, 0 allocations, exit code 0, ds.dat 709128 bytes"
