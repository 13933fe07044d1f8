# Windows x86-64 build (mingw-w64, static) and the same unit tests under Wine.
source "$(dirname "$0")/../step-env.sh"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS"
source scripts/wine-prefix.sh
trap wine_prefix_stop EXIT
# A test that fails is run once more: under load Wine has been seen to fail a
# pure test once and pass it on every rerun. A real fault fails both times;
# the first failure's output stays in the log.
ctest --test-dir build/windows --output-on-failure -j"$Q418_JOBS" --repeat until-pass:2
