#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts the programs, the manual pages
# and the documentation where GNUInstallDirs says; the installed program
# writes the canonical ds.dat and the installed dsview accepts it.
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

fail() { echo "install tree: $*" >&2; exit 1; }
for f in bin/hopscotch bin/dsview share/man/man1/hopscotch.1 share/man/man1/dsview.1 \
         share/doc/hopscotch/README.md; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/hopscotch" ] && [ -x "$prefix/bin/dsview" ] || fail "programs not executable"
# Every page and picture of docs/ comes along.
for picture in "$source"/docs/*; do
  cmp "$picture" "$prefix/share/doc/hopscotch/docs/$(basename "$picture")" || fail "docs/$(basename "$picture") differs"
done
# A plain install leaves the pages as configured, with the project's version.
cmp "$build/man/hopscotch.1" "$prefix/share/man/man1/hopscotch.1"
cmp "$build/man/dsview.1" "$prefix/share/man/man1/dsview.1"

bash "$source/tests/canonical_result.sh" "$prefix/bin/hopscotch"
mkdir "$work/run"
(cd "$work/run" && "$prefix/bin/hopscotch")
"$prefix/bin/dsview" check "$work/run/ds.dat"
[ "$("$prefix/bin/dsview" --version)" = "dsview (hopscotch) $version" ] || fail "dsview --version: $("$prefix/bin/dsview" --version)"
