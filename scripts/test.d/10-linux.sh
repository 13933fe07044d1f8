# Native Linux build (g++) and its unit tests.
source "$(dirname "$0")/../step-env.sh"
cmake --preset linux >/dev/null
cmake --build build/linux -j"$Q418_JOBS"
ctest --test-dir build/linux --output-on-failure -j"$Q418_JOBS"
