# The Windows dialog end to end: q418.exe under Wine inside Xvfb, driven by
# xdotool (tests/e2e/win32/e2e.sh).
set -euo pipefail
cmake --preset windows >/dev/null
cmake --build build/windows -j"${Q418_JOBS:-8}"
timeout 600 tests/e2e/win32/e2e.sh build/windows
