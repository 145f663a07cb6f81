#!/usr/bin/env bash
# A machine without libpng, giflib and libnetcdf still gets dsview: the
# configure step warns and names the Debian packages, dsview is built with
# every command but plot and animate, those two exit 2 naming the packages,
# report draws its heat maps as SVG and says why (and that it has no
# animation), export has every format but netCDF and says why, and
# `cmake --install` installs it with its manual page. The libraries are
# hidden with CMake's own switches.
# Usage: dsview_without_pictures.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "dsview without pictures: $*" >&2; exit 1; }

# Configured as a plain `cmake -S . -B build` would be, tests on.
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DCMAKE_DISABLE_FIND_PACKAGE_NetCDF=ON \
  > "$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure failed"; }
flat=$(tr -s ' \n' '  ' < "$work/configure.log")
[[ $flat == *"CMake Warning"*"dsview is built WITHOUT its picture commands plot and animate"* ]] ||
  fail "no warning at configure: $(cat "$work/configure.log")"
[[ $flat == *"install libpng-dev and libgif-dev"* ]] || fail "the warning names no packages: $flat"
# The command it gives installs those two packages and nothing else ("and"
# is a Debian package of its own).
[[ $flat =~ plot\ and\ animate[^\(]*\(sudo\ apt-get\ install\ ([^\)]*)\) ]] ||
  fail "the warning gives no install command: $flat"
[ "${BASH_REMATCH[1]}" = "libpng-dev libgif-dev" ] || fail "the install command installs: ${BASH_REMATCH[1]}"
[[ $flat == *"dsview's tests are left out of this build as well."* ]] || fail "the warning does not say the tests are left out: $flat"
[[ $flat == *"CMake Warning"*"dsview is built WITHOUT its netCDF export: install libnetcdf-dev"* ]] ||
  fail "no warning at configure for libnetcdf: $flat"

cmake --build "$work/build" -j"${JOBS:-2}" --target hopscotch dsview > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; fail "build failed"; }
dsview=$work/build/dsview
mkdir "$work/run"
(cd "$work/run" && "$work/build/hopscotch")
"$dsview" check "$work/run/ds.dat" > /dev/null
"$dsview" export "$work/run/ds.dat" --format npy -o "$work/run/u.npy" > /dev/null

for command in plot animate; do
  status=0
  err=$("$dsview" "$command" "$work/run/ds.dat" -o "$work/run/out" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "$command exited $status"
  [ "$err" = "dsview: command '$command' is not in this dsview: it was built without libpng and giflib (Debian packages libpng-dev and libgif-dev): install them and build again to have it" ] ||
    fail "$command: $err"
  [ ! -e "$work/run/out" ] || fail "$command wrote a file"
done
status=0
err=$("$dsview" export "$work/run/ds.dat" --format netcdf -o "$work/run/ds.nc" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 2 ] || fail "export --format netcdf exited $status"
[ "$err" = "dsview: export: --format netcdf is not in this dsview: it was built without libnetcdf (Debian package libnetcdf-dev): install it and build again to have it (see 'dsview export --help')" ] ||
  fail "export --format netcdf: $err"
[ ! -e "$work/run/ds.nc" ] || fail "export --format netcdf wrote a file"
grep -qF -- "--format netcdf is not in this dsview" <<<"$("$dsview" export --help)" ||
  fail "export's help does not say netcdf is missing"
# check's verdict needs no library: the program's file is the canonical one.
[[ $("$dsview" check "$work/run/ds.dat") == *"; canonical: byte for byte the canonical result"* ]] ||
  fail "check does not say canonical"
# report: the heat maps as SVG, and the page says why; no animation, said so.
missing="it was built without libpng and giflib (Debian packages libpng-dev and libgif-dev): install them and build again to have it"
"$dsview" report "$work/run/ds.dat" -o "$work/run/report.html" --animation > /dev/null 2> "$work/report.err" ||
  fail "report failed: $(cat "$work/report.err")"
# Standard error: that line, then the one saying what was written.
[ "$(cat "$work/report.err")" = "dsview: report: No animation: this dsview cannot write GIF files: $missing.
$work/run/ds.dat: report of 201 records written to $work/run/report.html" ] ||
  fail "report: $(cat "$work/report.err")"
grep -q 'src="data:image/svg+xml;base64,' "$work/run/report.html" || fail "report: no SVG pictures"
! grep -q 'data:image/png' "$work/run/report.html" || fail "report: a PNG picture from a dsview without libpng"
for words in "The heat maps are drawn as SVG: this dsview cannot write PNG files: $missing." \
             "No animation: this dsview cannot write GIF files: $missing." "check: passed."; do
  grep -qF "$words" "$work/run/report.html" || fail "report: the page does not say '$words'"
done
# The same page in a browser, where there is one: its SVG pictures decode.
if command -v chromium > /dev/null; then
  /usr/bin/python3 "$source/tools/dsview/tests/report_in_browser.py" "$dsview" "$work/build/hopscotch" --svg \
    > "$work/browser.log" 2>&1 || { cat "$work/browser.log" >&2; fail "report in a browser"; }
fi

grep -q "plot and animate are not in this dsview" <<<"$("$dsview" --help)" || fail "the help does not say plot and animate are missing"

cmake --install "$work/build" --prefix "$work/prefix" > /dev/null
[ -x "$work/prefix/bin/dsview" ] || fail "cmake --install did not install dsview"
[ -f "$work/prefix/share/man/man1/dsview.1" ] || fail "cmake --install did not install dsview.1"
"$work/prefix/bin/dsview" check "$work/run/ds.dat" > /dev/null
