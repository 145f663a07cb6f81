#!/bin/sh
# Makes or removes the Wine prefix of the windows tests, and the one Wine
# server that serves it for the whole test run.
#
#   wine_prefix.sh create|remove <prefix> <wine> <wineserver> [<launcher>]
#
# `create` boots the prefix through the launcher (windows_i386_probe --run),
# which starts Wine where the 32-bit programs run as in the tests: under
# qemu-i386-static where the machine cannot execute them itself. The boot
# sets up the prefix's 32-bit half with Wine's 32-bit programs; without
# them, a 32-bit program would find no kernel32.dll there.
#
# Started as root, Wine runs as the unprivileged user nobody (uid 65534), as
# the tests do: the prefix must belong to the user that runs Wine.
#
# Left to itself, the server of a prefix ends as soon as its last program
# ends (Debian's wineserver runs with -p0), and the next program starts a
# new one, which boots the prefix again (wineboot, services, device drivers)
# before the program runs. The tests start programs one after the other and
# two at a time, so a start would often fall into the old server's shutdown
# and race with it. `create` therefore starts a persistent server and boots
# the prefix once; every program of the run joins that server, and `remove`
# ends it. The server and the processes of the boot write to wine.log in the
# prefix (not to the test's output, which they would keep open).
set -eu
action=$1 prefix=$2 wine=$3 wineserver=$4 launcher=${5:-}
log=$prefix/wine.log

as_wine_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$prefix" "$@"
  else
    "$@"
  fi
}

# Ends the prefix's server and every program still running in it, and waits
# until the server is gone (it writes the registry into the prefix last).
end_server() {
  if [ -d "$prefix" ]; then
    as_wine_user "$wineserver" -k 2>/dev/null || true
    as_wine_user "$wineserver" -w 2>/dev/null || true
  fi
}

# Shows what Wine wrote, then fails.
fail() {
  echo "wine_prefix.sh: $1" >&2
  if [ -f "$log" ]; then
    echo "--- $log:" >&2
    cat "$log" >&2
  fi
  exit 1
}

export WINEPREFIX="$prefix" WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case $action in
  create)
    end_server
    rm -rf "$prefix"
    mkdir -m 700 "$prefix"
    : > "$log"
    if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$prefix" "$log"; fi
    # -p: the server stays when no program runs, until `remove` ends it.
    as_wine_user "$wineserver" -p </dev/null >>"$log" 2>&1 || fail "the Wine server did not start"
    if [ -n "$launcher" ]; then
      # A copy in the prefix, where the user that runs Wine can start it
      # whatever the permissions of the build directory.
      cp "$launcher" "$prefix/i386-launcher"
      if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$prefix/i386-launcher"; fi
      as_wine_user "$prefix/i386-launcher" --run "$wine" wineboot --init </dev/null >>"$log" 2>&1 ||
        fail "wineboot --init failed"
    else
      as_wine_user "$wine" wineboot --init </dev/null >>"$log" 2>&1 || fail "wineboot --init failed"
    fi
    ;;
  remove)
    end_server
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: $0 create|remove <prefix> <wine> <wineserver> [<launcher>]" >&2
    exit 2
    ;;
esac
