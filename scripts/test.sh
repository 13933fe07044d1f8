#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows build and runs
# every test: the steps in scripts/test.d, in the order of their names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export Q418_JOBS=${Q418_JOBS:-$(nproc)}

"$root/scripts/setup.sh"

for step in "$root"/scripts/test.d/*.sh; do
  name=$(basename "$step" .sh)
  echo "=== $name"
  start=$(date +%s)
  bash "$step"
  echo "=== $name passed ($(( $(date +%s) - start )) s)"
done
echo "All tests passed."
