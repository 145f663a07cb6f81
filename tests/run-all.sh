#!/usr/bin/env bash
# Installs whatever the tests need when it is missing, builds everything and
# runs every test. Used by CI and by developers on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}

# --- what the tests need -----------------------------------------------------
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(cmake g++ libgtest-dev libbenchmark-dev libmpfr-dev libpng-dev python3-numpy python3-vtk9 python3-pil python3-matplotlib
          clang libclang-rt-14-dev valgrind g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
          wine64-preloader wine32-preloader:i386
          libgif-dev gifsicle lintian mandoc groff-base dpkg-dev chromium numdiff strace
          libacl1-dev libattr1-dev acl attr
          g++-aarch64-linux-gnu g++-riscv64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user-static
          binutils binutils-aarch64-linux-gnu binutils-riscv64-linux-gnu binutils-s390x-linux-gnu binutils-i686-linux-gnu binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
          emscripten nodejs libnetcdf-dev netcdf-bin python3-xarray python3-netcdf4
          libxml2-utils)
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

# Every tool the builds and tests below start, with the package that brings
# it: a package missing from the list above stops the script here, by name,
# instead of deep inside a build or as a test quietly skipped.
tools=(
  cmake:cmake ctest:cmake g++:g++ clang++:clang valgrind:valgrind
  i686-w64-mingw32-g++-win32:g++-mingw-w64-i686 x86_64-w64-mingw32-g++-win32:g++-mingw-w64-x86-64
  i686-w64-mingw32-addr2line:binutils-mingw-w64-i686 x86_64-w64-mingw32-addr2line:binutils-mingw-w64-x86-64
  wine:wine /usr/lib/wine/wine64:wine64 wineserver:wine /usr/lib/wine/wine64-preloader:wine64-preloader
  aarch64-linux-gnu-g++:g++-aarch64-linux-gnu riscv64-linux-gnu-g++:g++-riscv64-linux-gnu
  s390x-linux-gnu-g++:g++-s390x-linux-gnu i686-linux-gnu-g++:g++-i686-linux-gnu
  qemu-aarch64-static:qemu-user-static qemu-riscv64-static:qemu-user-static qemu-s390x-static:qemu-user-static
  qemu-i386-static:qemu-user-static qemu-x86_64-static:qemu-user-static
  addr2line:binutils objcopy:binutils aarch64-linux-gnu-addr2line:binutils-aarch64-linux-gnu
  aarch64-linux-gnu-nm:binutils-aarch64-linux-gnu riscv64-linux-gnu-nm:binutils-riscv64-linux-gnu s390x-linux-gnu-nm:binutils-s390x-linux-gnu
  i686-linux-gnu-nm:binutils-i686-linux-gnu i686-w64-mingw32-nm:binutils-mingw-w64-i686 x86_64-w64-mingw32-nm:binutils-mingw-w64-x86-64
  emcc:emscripten node:nodejs
  gifsicle:gifsicle lintian:lintian mandoc:mandoc groff:groff-base chromium:chromium numdiff:numdiff strace:strace
  setfacl:acl getfacl:acl setfattr:attr getfattr:attr setpriv:util-linux unshare:util-linux
  ncdump:netcdf-bin xmllint:libxml2-utils
  dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev
)
absent=()
for entry in "${tools[@]}"; do
  tool=${entry%%:*}
  command -v "$tool" >/dev/null 2>&1 || absent+=("$tool (Debian package ${entry#*:})")
done
/usr/bin/python3 -c 'import numpy' 2>/dev/null || absent+=("Debian's python3 with numpy (Debian package python3-numpy)")
/usr/bin/python3 -c 'import vtkmodules.vtkIOXML, PIL.Image' 2>/dev/null || absent+=("Debian's python3 with VTK and Pillow (Debian packages python3-vtk9, python3-pil)")
/usr/bin/python3 -c 'import xarray, netCDF4' 2>/dev/null || absent+=("Debian's python3 with xarray and netCDF4 (Debian packages python3-xarray, python3-netcdf4)")
[ -e /usr/lib/wine/wine ] || absent+=("Wine's 32-bit part (Debian package wine32:i386)")
[ -e /usr/lib/wine/wine-preloader ] || absent+=("Wine's 32-bit preloader (Debian package wine32-preloader:i386)")
if [ ${#absent[@]} -gt 0 ]; then
  printf 'run-all.sh: not installed: %s\n' "${absent[@]}" >&2
  exit 1
fi

# --- the software extended type: x86-64 (built with clang), arm64, riscv64, s390x
# The program computed in our integer extended type instead of the x87: on
# x86-64 with HOPSCOTCH_SOFT_EXTENDED=ON, and the Linux cross builds, which
# run under qemu-user (s390x is big-endian). With them the i686 cross build,
# an x87 build, run natively or under qemu-i386-static. The native build below
# drives their tests (labels softmode, arm64, riscv64, s390x, i686).
# The software build's dsview is also the build without libnetcdf.
cmake -S . -B build-softmode -DCMAKE_CXX_COMPILER=clang++ -DHOPSCOTCH_SOFT_EXTENDED=ON -DCMAKE_BUILD_TYPE=Release \
  -DDSVIEW_NETCDF=OFF
cmake --build build-softmode -j"$JOBS"
for machine in aarch64:arm64 riscv64:riscv64 s390x:s390x i686:i686; do
  cmake -S . -B "build-${machine#*:}" -DCMAKE_TOOLCHAIN_FILE="cmake/${machine%%:*}-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release
  cmake --build "build-${machine#*:}" -j"$JOBS"
done
cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-wasm -j"$JOBS"

# --- native build and tests --------------------------------------------------
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DDSVIEW_REQUIRE_PICTURES=ON -DDSVIEW_NETCDF=ON -DDSVIEW_REQUIRE_ACL=ON \
  -DHOPSCOTCH_SOFT_BUILD_DIR="$PWD/build-softmode" -DHOPSCOTCH_ARM64_BUILD_DIR="$PWD/build-arm64" \
  -DHOPSCOTCH_RISCV64_BUILD_DIR="$PWD/build-riscv64" -DHOPSCOTCH_S390X_BUILD_DIR="$PWD/build-s390x" \
  -DHOPSCOTCH_WASM_BUILD_DIR="$PWD/build-wasm" -DHOPSCOTCH_I686_BUILD_DIR="$PWD/build-i686"
cmake --build build-test -j"$JOBS"
# Among them CanonicalResultFile.{qemu64,Nehalem,Haswell}: the native program
# under qemu-x86_64-static on processors without AVX-512, AVX2 or FMA (the
# first path's narrower lanes) writes the canonical file.
ctest --test-dir build-test --output-on-failure -j"$JOBS"

# --- the POSIX layer without its Linux specifics (as on every other POSIX system)
# The place tests (Builds/PlaceLine) run the position-independent program and
# the program linked for a fixed address (tests/failure/fixed-address/, built
# with them), whose places are an offset and an address; addr2line must name
# the line of the check from either.
cmake -S . -B build-fallback -DCMAKE_BUILD_TYPE=Release -DHOPSCOTCH_POSIX_FALLBACKS=ON
cmake --build build-fallback -j"$JOBS" --target hopscotch hopscotch_trap_tests hopscotch_failure_tests \
  hopscotch_fixed_address fault_DivideByZero_fixed_address hopscotch_place_tests
ctest --test-dir build-fallback --output-on-failure -j"$JOBS" -R \
  '^(CanonicalResultFile|Traps|TrapPlace|TrapCodes|TrapHandler|ResetFpu|PendingException|FaultPrograms|RealFaults|FailureSite|StandardDescriptors|ErrorCode|FileErrorExitCode|Builds)([./]|$)'

# --- one complete run under valgrind memcheck ---------------------------------
bash tests/failure/valgrind-run.sh build-test/hopscotch

# --- sanitizer build and tests (AddressSanitizer + UndefinedBehaviorSanitizer) -
cmake --preset sanitize
cmake --build build-asan -j"$JOBS"
# The sanitized program must compute the same bytes as the plain one.
root=$PWD
same_dir=$(mktemp -d)
mkdir "$same_dir/plain" "$same_dir/sanitized"
(cd "$same_dir/plain" && "$root/build-test/hopscotch")
(cd "$same_dir/sanitized" && "$root/build-asan/hopscotch")
cmp "$same_dir/plain/ds.dat" "$same_dir/sanitized/ds.dat"
rm -rf "$same_dir"
ctest --test-dir build-asan --output-on-failure -j"$JOBS"

# --- Windows programs: mingw-w64 cross builds, tested under Wine -------------
# build-win32 (the 32-bit program) and build-win64 (the 64-bit one) hold
# hopscotch.exe and the Windows-side test programs; build-wintest the native
# driver that starts them under Wine (label windows, a fresh Wine prefix per
# test run). The 32-bit program runs natively where the machine executes
# 32-bit x86 code, elsewhere under qemu-i386-static registered in a
# binfmt_misc of the tests' own user namespace, where the tests of faults the
# emulator does not raise are reported as skipped (HOPSCOTCH_NO_32BIT=1 makes
# any machine behave so). The probe prints which.
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win32 -j"$JOBS"
cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win64 -j"$JOBS"
cmake -S . -B build-wintest -DCMAKE_BUILD_TYPE=Release \
  -DHOPSCOTCH_WIN32_BUILD_DIR="$PWD/build-win32" -DHOPSCOTCH_WIN64_BUILD_DIR="$PWD/build-win64"
cmake --build build-wintest -j"$JOBS" --target hopscotch_windows_tests windows_i386_probe
build-wintest/tests/windows/windows_i386_probe || true
ctest --test-dir build-wintest -L windows --output-on-failure -j"$JOBS"

# --- dsview: bounded libFuzzer run of the result-file reader ------------------
# clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; 30
# seconds from two small seeds. A finding stops the script and leaves the
# input in build-fuzz/ (crash-*, timeout-*, oom-*).
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DDSVIEW_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake --build build-fuzz -j"$JOBS" --target dsview_reader_fuzz
fuzz_dir=$(mktemp -d)
mkdir "$fuzz_dir/corpus" "$fuzz_dir/seeds"
head -c 7056 /dev/zero > "$fuzz_dir/seeds/two-records"
head -c 5000 /dev/zero | tr '\0' '@' > "$fuzz_dir/seeds/partial-record"
build-fuzz/tools/dsview/dsview_reader_fuzz -max_total_time=30 -max_len=12000 -timeout=10 \
  -artifact_prefix=build-fuzz/ "$fuzz_dir/corpus" "$fuzz_dir/seeds"
rm -rf "$fuzz_dir"
