# Every unit test once more, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the test.
source "$(dirname "$0")/../step-env.sh"
cmake --preset sanitize >/dev/null
cmake --build build/sanitize -j"$Q418_JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure -j"$Q418_JOBS"
