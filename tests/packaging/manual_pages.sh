#!/usr/bin/env bash
# The manual pages render without a single warning from mandoc's linter or
# from groff.
# Usage: manual_pages.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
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
done
exit $status
