#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool: the dialog on the
# interchange file DAZ_TEMP.TXT beside the executable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"
cmake --preset linux >/dev/null
cmake --build build/linux -j"$(nproc)" >/dev/null
exe=build/linux/app/q418
if [ ! -x "$exe" ]; then
  echo "run: the dialog is not built yet" >&2
  exit 1
fi
exec "$exe"
