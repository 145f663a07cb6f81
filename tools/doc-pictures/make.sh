#!/usr/bin/env bash
# Makes the pictures of docs/ from the program's own output: one complete
# run, drawn by dsview, and the top of its report as Chromium shows it.
#
# Usage: tools/doc-pictures/make.sh BUILD_DIR OUT_DIR [PICTURE...]
#   BUILD_DIR  a built tree with hopscotch and dsview (with libpng and giflib)
#   OUT_DIR    where the pictures go (docs/ to renew them)
#   PICTURE    only these (default: all): last-record.png
#              worst-record-error.png error-history.svg error-movie.gif
#              report.png
#
# The dsview pictures are the same bytes on every run. The screenshot is the
# same bytes for one version of Chromium: the version that made docs/report.png
# is kept in chromium-version beside this script, and this script renews it
# whenever it writes report.png into docs/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
shift 2
pictures=("$@")
[ ${#pictures[@]} -gt 0 ] ||
  pictures=(last-record.png worst-record-error.png error-history.svg error-movie.gif report.png)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$build/hopscotch")
dsview=$build/dsview
# The pictures name the file as given: ds.dat, from its directory.
cd "$work"
# The report's date: a fixed one, so that the page is the same every time.
export SOURCE_DATE_EPOCH=1748872980  # 2025-06-02 14:03 UTC

for picture in "${pictures[@]}"; do
  case $picture in
    last-record.png) "$dsview" plot ds.dat -o "$out/$picture" ;;
    worst-record-error.png) "$dsview" plot ds.dat -o "$out/$picture" --record 21 --show error ;;
    error-history.svg) "$dsview" history ds.dat -o "$out/$picture" ;;
    error-movie.gif)
      # Every fourth record at half size, as docs/dsview.md shows.
      "$dsview" animate ds.dat -o "$work/error.gif" --show error
      # shellcheck disable=SC2046  # one argument a frame
      gifsicle --unoptimize "$work/error.gif" $(seq -f '#%g' 0 4 200) |
        gifsicle -O3 --scale 0.5 --resize-method sample --delay 20 -o "$out/$picture" ;;
    report.png)
      "$dsview" report ds.dat -o "$work/report.html"
      # The top of the page, 1280 pixels wide, without scroll bars.
      chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --disable-extensions --hide-scrollbars \
        --force-device-scale-factor=1 --user-data-dir="$work/profile" --window-size=1280,1960 \
        --screenshot="$out/$picture" "file://$work/report.html" > "$work/chromium.log" 2>&1 ||
        { cat "$work/chromium.log" >&2; exit 1; }
      if [ "$out" = "$(cd "$here/../../docs" && pwd)" ]; then
        chromium --version 2> /dev/null > "$here/chromium-version"
      fi ;;
    *) echo "make.sh: no picture $picture" >&2; exit 2 ;;
  esac > /dev/null
done
