# Windows x86-64 build (mingw-w64, static) and the same unit tests under Wine.
source "$(dirname "$0")/../step-env.sh"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS"
source scripts/wine-prefix.sh
trap wine_prefix_stop EXIT
# A test that fails is run once more. Wine's failed starts are avoided at
# their cause (cmake/wine-run.sh); what is left is rarer still: the C
# library's exit asserting in the loader ("Inconsistency detected by ld.so:
# dl-fini.c", status 127) after the program ended, seen once in about
# 100,000 starts of a program that does nothing. A real fault fails both
# times; the first failure's output stays in the log.
ctest --test-dir build/windows --output-on-failure -j"$Q418_JOBS" --repeat until-pass:2
