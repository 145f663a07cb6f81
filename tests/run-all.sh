#!/usr/bin/env bash
# Installs whatever the tests need when it is missing, builds everything and
# runs every test. Used by CI and by developers on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}

# --- what the tests need -----------------------------------------------------
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(cmake g++ libgtest-dev libbenchmark-dev libmpfr-dev libpng-dev python3-numpy
          clang valgrind g++-mingw-w64-i686 wine wine32:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# --- native build and tests --------------------------------------------------
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release
cmake --build build-test -j"$JOBS"
ctest --test-dir build-test --output-on-failure -j"$JOBS"
