#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows build and runs
# every test: the steps in scripts/test.d, in the order of their names.
# --no-setup (or Q418_NO_SETUP=1) skips the package setup, for a machine
# that has everything already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export Q418_JOBS=${Q418_JOBS:-$(nproc)}

no_setup=${Q418_NO_SETUP:-0}
for arg in "$@"; do
  case "$arg" in
    --no-setup) no_setup=1 ;;
    *) echo "usage: scripts/test.sh [--no-setup]" >&2; exit 2 ;;
  esac
done
[ "$no_setup" = 1 ] || "$root/scripts/setup.sh"

for step in "$root"/scripts/test.d/*.sh; do
  name=$(basename "$step" .sh)
  echo "=== $name"
  start=$(date +%s)
  bash "$step"
  echo "=== $name passed ($(( $(date +%s) - start )) s)"
done
echo "All tests passed."
