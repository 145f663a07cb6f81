#!/usr/bin/env bash
# cpack in a Windows cross build makes a ZIP with the program, the README,
# the pages and pictures of docs/, and the manual page as text with CR LF
# line ends.
# Usage: windows_zip.sh WINDOWS_BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows zip: $*" >&2; exit 1; }

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
zips=("$work"/out/hopscotch-"$version"-win*.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no ZIP in $(ls "$work/out")"
top=$(basename "${zips[0]}" .zip)
mkdir "$work/x"
(cd "$work/x" && cmake -E tar xf "${zips[0]}")
root=$work/x/$top
for f in hopscotch.exe README.md hopscotch.1.txt; do
  [ -f "$root/$f" ] || fail "$f not in the ZIP: $(cd "$work/x" && find . -type f)"
done
# The program of the build, stripped: no symbols, no debug information, the
# same bytes as the build's own strip makes of it. strip stamps the PE header
# with the time it runs (and the checksum follows), so the same strip is made
# here with the ZIP's own stamp, read at offset 8 of its PE header.
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
pe_offset=$(od -An -tu4 -j60 -N4 "$root/hopscotch.exe" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe_offset + 8)) -N4 "$root/hopscotch.exe" | tr -d ' ')
SOURCE_DATE_EPOCH=$stamp "$strip" -o "$work/stripped.exe" "$build/hopscotch.exe"
cmp "$work/stripped.exe" "$root/hopscotch.exe" || fail "hopscotch.exe is not the stripped program of $build"
if grep -q '\.debug_' <<<"$("${strip%strip}objdump" -h "$root/hopscotch.exe")"; then fail "hopscotch.exe carries debug information"; fi
grep -q '\.debug_info' <<<"$("${strip%strip}objdump" -h "$build/hopscotch.exe")" || fail "$build/hopscotch.exe has no debug information"
cmp "$source/README.md" "$root/README.md"
for picture in "$source"/docs/*; do
  [ -f "$root/docs/$(basename "$picture")" ] || fail "docs/$(basename "$picture") not in the ZIP"
done
# Plain text: every line ends in CR LF, no overstrike backspaces, no escape
# sequences, and the sections are there.
page=$root/hopscotch.1.txt
if LC_ALL=C grep -q $'[\b\033]' "$page"; then fail "hopscotch.1.txt holds control characters"; fi
lines=$(wc -l < "$page")
crlf=$(LC_ALL=C grep -c $'\r$' "$page" || true)
[ "$lines" -gt 50 ] && [ "$lines" -eq "$crlf" ] || fail "hopscotch.1.txt: $crlf of $lines lines end in CR LF"
for section in NAME SYNOPSIS "EXIT STATUS"; do
  LC_ALL=C grep -q "^$section"$'\r$' "$page" || fail "hopscotch.1.txt has no section $section"
done
