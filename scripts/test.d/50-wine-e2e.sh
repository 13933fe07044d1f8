# The Windows dialog end to end: q418.exe under Wine inside Xvfb, driven by
# xdotool (tests/e2e/win32/e2e.sh).
source "$(dirname "$0")/../step-env.sh"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS"
timeout 600 tests/e2e/win32/e2e.sh build/windows
