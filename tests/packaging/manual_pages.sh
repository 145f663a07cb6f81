#!/usr/bin/env bash
# The manual pages, as the build configures them, render without a single
# warning from mandoc's linter or from groff, carry the project's version,
# and hopscotch(1) counts the bytes of the failure report as the program
# writes them.
# Usage: manual_pages.sh VERSION PAGE...
set -euo pipefail
version=$1
shift
status=0
for page in "$@"; do
  # The version from project(), nothing left unconfigured.
  grep -q "^\.TH [A-Z]* 1 [0-9-]* \"hopscotch $version\" " "$page" ||
    { echo "$page: the title line does not name hopscotch $version: $(head -1 "$page")" >&2; status=1; }
  if grep -n '@[A-Z_]*@' "$page"; then echo "$page: unconfigured placeholder" >&2; status=1; fi
  if command -v mandoc > /dev/null; then
    if ! out=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$out" ]; then
      echo "mandoc: $page: $out" >&2
      status=1
    fi
  fi
  # For print, for a terminal, and as plain ASCII (the Windows ZIP's text).
  for device in ps utf8 ascii; do
    if ! out=$(groff -t -ww -z -man -T"$device" "$page" 2>&1) || [ -n "$out" ]; then
      echo "groff -T$device: $page: $out" >&2
      status=1
    fi
  done
  # Rendered for a terminal, the page has its sections.
  text=$(groff -t -man -Tascii -P-c -P-b -P-u -P-o "$page")
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" <<< "$text" || { echo "$page: no section $section" >&2; status=1; }
  done
  # The report: "Runtime error NNN at PPPPPPPP" is 29 characters; with its
  # NUL byte 30, then CR LF.
  if [ "$(basename "$page")" = hopscotch.1 ]; then
    flat=$(tr -s ' \n' '  ' <<< "$text")
    for words in "30 bytes" "Runtime error NNN at PPPPPPPP" "NUL byte" "CR and LF"; do
      [[ $flat == *"$words"* ]] || { echo "$page: the report is not described as 30 bytes with the NUL, then CR LF ($words)" >&2; status=1; }
    done
    [[ $flat != *"followed by a NUL byte, CR and LF"* ]] || { echo "$page: report counted as 33 bytes" >&2; status=1; }
  fi
done
exit $status
