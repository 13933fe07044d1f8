#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool: the dialog on the
# interchange file DAZ_TEMP.TXT beside the executable. When there is none,
# the sample file with Japanese texts is copied there first. Without a
# display it says so and shows the same run with q418-cli instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"
cmake --preset linux >/dev/null
cmake --build build/linux -j"$(nproc)" >/dev/null
dir=build/linux/app
exe=$dir/q418
cli=$dir/q418-cli
if [ ! -x "$exe" ]; then
  echo "run: the dialog is not built yet" >&2
  exit 1
fi
if [ ! -e "$dir/DAZ_TEMP.TXT" ]; then
  cp app/sample/DAZ_TEMP.TXT "$dir/DAZ_TEMP.TXT"
  echo "run: copied the sample interchange file to $dir/DAZ_TEMP.TXT"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the dialog cannot open."
  echo "run: the same run without a window, replacing 平面図 by 立面図 inside the texts:"
  echo "  $cli --find 平面図 --replace 立面図 --partial $dir/DAZ_TEMP.TXT"
  exit 0
fi
echo "run: opening the dialog on $dir/DAZ_TEMP.TXT (the host reads it back after OK)"
exec "$exe"
