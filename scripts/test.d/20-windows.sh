# Windows x86-64 build (mingw-w64, static) and the same unit tests under Wine.
set -euo pipefail
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS"
source scripts/wine-prefix.sh
trap wine_prefix_stop EXIT
ctest --test-dir build/windows --output-on-failure -j"$Q418_JOBS"
