#!/usr/bin/env bash
# The pictures of docs/ are what tools/doc-pictures/make.sh makes from the
# program's own output, byte for byte.
# Usage: pictures.sh BUILD_DIR SOURCE_DIR dsview|report
#   dsview  the heat maps, the history chart and the animation
#   report  the screenshot of the report; skipped (77) where Chromium is
#           missing or another version than the one that made it
set -euo pipefail
build=$1 source=$2 which=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $which in
  dsview)
    pictures=(last-record.png worst-record-error.png error-history.svg error-movie.gif)
    if ! command -v gifsicle > /dev/null; then
      echo "skipped: gifsicle is not installed (Debian package gifsicle); the animation needs it"
      exit 77
    fi ;;
  report)
    pictures=(report.png)
    if ! command -v chromium > /dev/null; then
      echo "skipped: chromium is not installed (Debian package chromium)"
      exit 77
    fi
    recorded=$(cat "$source/tools/doc-pictures/chromium-version")
    here=$(chromium --version 2> /dev/null)
    if [ "$here" != "$recorded" ]; then
      echo "skipped: docs/report.png was made by $recorded, this machine has $here; its pixels may differ"
      exit 77
    fi ;;
  *) echo "usage: pictures.sh BUILD_DIR SOURCE_DIR dsview|report" >&2; exit 2 ;;
esac
bash "$source/tools/doc-pictures/make.sh" "$build" "$work" "${pictures[@]}"
status=0
for picture in "${pictures[@]}"; do
  if cmp "$work/$picture" "$source/docs/$picture"; then
    echo "docs/$picture: as tools/doc-pictures/make.sh makes it"
  else
    echo "docs/$picture differs from what tools/doc-pictures/make.sh makes: run it with docs as OUT_DIR"
    status=1
  fi
done
exit $status
