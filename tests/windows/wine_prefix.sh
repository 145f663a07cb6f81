#!/bin/sh
# Makes or removes the Wine prefix of the windows tests.
#
#   wine_prefix.sh create|remove <prefix> <wine> <wineserver>
#
# Started as root, Wine runs as the unprivileged user nobody (uid 65534), as
# the tests do: the prefix must belong to the user that runs Wine.
set -eu
action=$1 prefix=$2 wine=$3 wineserver=$4

as_wine_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$prefix" "$@"
  else
    "$@"
  fi
}

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case $action in
  create)
    if [ -d "$prefix" ]; then as_wine_user "$wineserver" -k 2>/dev/null || true; fi
    rm -rf "$prefix"
    mkdir -m 700 "$prefix"
    if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$prefix"; fi
    as_wine_user "$wine" wineboot --init
    ;;
  remove)
    if [ -d "$prefix" ]; then as_wine_user "$wineserver" -k 2>/dev/null || true; fi
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: $0 create|remove <prefix> <wine> <wineserver>" >&2
    exit 2
    ;;
esac
