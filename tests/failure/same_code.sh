#!/usr/bin/env bash
# The debug information changes no machine code: builds the program twice
# from SOURCE_DIR, with and without it (HOPSCOTCH_DEBUG_INFO), strips both
# and compares them byte for byte, less the build-id note (a hash over the
# whole file, the debug sections included). Further arguments go to both
# configurations (a toolchain file, a build type).
#
#   tests/failure/same_code.sh SOURCE_DIR WORK_DIR [cmake arguments...]
set -euo pipefail
source_dir=$1
work_dir=$2
shift 2

objcopy=objcopy
for setting in ON OFF; do
  dir="$work_dir/debug-info-$setting"
  cmake -S "$source_dir" -B "$dir" -DBUILD_TESTING=OFF -DHOPSCOTCH_DEBUG_INFO=$setting "$@" >/dev/null
  cmake --build "$dir" -j"${JOBS:-2}" --target hopscotch >/dev/null
  if [ "$setting" = ON ]; then
    # The target's own objcopy, as the configuration found it.
    objcopy=$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$dir/CMakeCache.txt")
    # It must carry the debug information at all.
    readelf -S "$dir/hopscotch" | grep -q '\.debug_info' ||
      { echo "no debug information in $dir/hopscotch" >&2; exit 1; }
  fi
  "$objcopy" --strip-all --remove-section=.note.gnu.build-id "$dir/hopscotch" "$work_dir/hopscotch-$setting.stripped"
done
if cmp "$work_dir/hopscotch-ON.stripped" "$work_dir/hopscotch-OFF.stripped"; then
  echo "same machine code: $(stat -c %s "$work_dir/hopscotch-ON.stripped") bytes stripped," \
       "$(stat -c %s "$work_dir/debug-info-ON/hopscotch") with debug information," \
       "$(stat -c %s "$work_dir/debug-info-OFF/hopscotch") without"
else
  echo "the program's machine code depends on the debug information" >&2
  exit 1
fi
