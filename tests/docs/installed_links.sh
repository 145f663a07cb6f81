#!/usr/bin/env bash
# The documentation as `cmake --install` puts it (share/doc/hopscotch): every
# relative link and picture of its README.md and docs/*.md resolves there,
# inside the installed tree, as link_check.py checks the source tree.
# Usage: installed_links.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
doc=$work/prefix/share/doc/hopscotch
[ -f "$doc/README.md" ] || { echo "installed docs: no share/doc/hopscotch/README.md" >&2; exit 1; }
/usr/bin/python3 "$source/tests/docs/link_check.py" "$doc"
