#!/usr/bin/env bash
# cpack makes the Debian package from the build tree; its contents are where
# Debian wants them, its program writes the canonical ds.dat, and lintian
# finds no errors in it.
# Usage: debian_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" > /dev/null; then
    echo "debian package: $tool is not installed (Debian packages dpkg-dev, lintian); skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "debian package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
arch=$(dpkg --print-architecture)
deb=$work/out/hopscotch_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/out")"

# Control fields: the project's version, the libraries found by shlibdeps.
[ "$(dpkg-deb -f "$deb" Package)" = hopscotch ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libpng16-16 libgif7; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
for f in ./usr/bin/hopscotch ./usr/bin/dsview \
         ./usr/share/man/man1/hopscotch.1.gz ./usr/share/man/man1/dsview.1.gz \
         ./usr/share/doc/hopscotch/copyright ./usr/share/doc/hopscotch/changelog.gz \
         ./usr/share/doc/hopscotch/README.md; do
  grep -qxF "$f" "$work/contents" || fail "$f not in the package: $(cat "$work/contents")"
done
# Nothing outside /usr, no uncompressed manual page.
if grep -v '^\./\(usr/.*\)\?$' "$work/contents"; then fail "files outside /usr"; fi
if grep '/man/.*\.1$' "$work/contents"; then fail "uncompressed manual page"; fi

dpkg-deb -x "$deb" "$work/root"
gzip -dc "$work/root/usr/share/man/man1/hopscotch.1.gz" | cmp - "$build/man/hopscotch.1"
bash "$source/tests/canonical_result.sh" "$work/root/usr/bin/hopscotch"
mkdir "$work/run"
(cd "$work/run" && "$work/root/usr/bin/hopscotch")
"$work/root/usr/bin/dsview" check "$work/run/ds.dat"

# lintian: no errors. It may not run as root on some systems' files; it
# checks the .deb alone.
lintian --fail-on error --no-tag-display-limit "$deb" | tee "$work/lintian.log"
