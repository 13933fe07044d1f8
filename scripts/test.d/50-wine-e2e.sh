# The Windows dialog end to end: q418.exe under Wine inside Xvfb, driven by
# xdotool (tests/e2e/win32/e2e.sh).
source "$(dirname "$0")/../step-env.sh"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS"
# The drawing generator, for the case with a large drawing.
cmake --preset linux >/dev/null
cmake --build build/linux -j"$Q418_JOBS" --target q418-gen q418-cursorimage
# Wine starts without address randomisation, as cmake/wine-run.sh explains;
# the setting passes on to every program the script starts.
fixed=()
if setarch -R true 2>/dev/null; then fixed=(setarch -R); fi
timeout 600 "${fixed[@]}" tests/e2e/win32/e2e.sh build/windows
