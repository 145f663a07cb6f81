#!/usr/bin/env bash
# The debug information changes no machine code: builds the program twice
# from SOURCE_DIR, with and without it (HOPSCOTCH_DEBUG_INFO), strips both
# and compares them byte for byte, less what the link writes of its own: the
# build-id note of an ELF program (a hash over the whole file, the debug
# sections included), the link time in a Windows program's PE header.
# Further arguments go to both configurations (a toolchain file, a build
# type): with a mingw-w64 toolchain file it compares hopscotch.exe.
#
#   tests/failure/same_code.sh SOURCE_DIR WORK_DIR [cmake arguments...]
set -euo pipefail
source_dir=$1
work_dir=$2
shift 2

# Little-endian 32-bit number at a byte offset of a file.
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }

objcopy=objcopy
for setting in ON OFF; do
  dir="$work_dir/debug-info-$setting"
  cmake -S "$source_dir" -B "$dir" -DBUILD_TESTING=OFF -DHOPSCOTCH_DEBUG_INFO=$setting "$@" >/dev/null
  cmake --build "$dir" -j"${JOBS:-2}" --target hopscotch >/dev/null
  program=$dir/hopscotch
  [ -f "$program" ] || program=$dir/hopscotch.exe
  if [ "$setting" = ON ]; then
    # The target's own objcopy, as the configuration found it.
    objcopy=$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$dir/CMakeCache.txt")
    # It must carry the debug information at all.
    grep -q '\.debug_info' <<<"$("${objcopy%objcopy}objdump" -h "$program")" ||
      { echo "no debug information in $program" >&2; exit 1; }
  fi
  stripped=$work_dir/hopscotch-$setting.stripped
  declare "size_$setting=$(stat -c %s "$program")"
  if [ "$(head -c2 "$program")" = MZ ]; then
    "$objcopy" --strip-all "$program" "$stripped"
    # TimeDateStamp, 8 bytes into the PE header (whose offset is at 0x3C),
    # and the CheckSum over the file, 64 bytes into the optional header
    # that follows the 24 bytes of signature and file header.
    header=$(u32 "$stripped" 60)
    for field in $((header + 8)) $((header + 88)); do
      printf '\0\0\0\0' | dd of="$stripped" bs=1 seek=$field conv=notrunc status=none
    done
  else
    "$objcopy" --strip-all --remove-section=.note.gnu.build-id "$program" "$stripped"
  fi
done
if cmp "$work_dir/hopscotch-ON.stripped" "$work_dir/hopscotch-OFF.stripped"; then
  echo "same machine code: $(stat -c %s "$work_dir/hopscotch-ON.stripped") bytes stripped," \
       "$size_ON with debug information," \
       "$size_OFF without"
else
  echo "the program's machine code depends on the debug information" >&2
  exit 1
fi
