# The tests that read or write on several threads (the tsan test preset
# names them, the slow sweeps included), then q418-cli on a generated drawing
# large enough to be read in pieces and written back in runs, on several
# thread counts, all built by clang with ThreadSanitizer; any report fails
# the step. The outputs of every thread count must be the bytes of one
# thread.
source "$(dirname "$0")/../step-env.sh"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$Q418_JOBS"
export TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1
ctest --preset tsan -j"$Q418_JOBS"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/tsan/bench/q418-gen 200000 utf8 "$work/in.txt" >/dev/null
for threads in 1 2 3 8; do
  LC_ALL=ja_JP.UTF-8 build/tsan/app/q418-cli --quiet --partial --find '部品' --replace 'パーツ' \
    --threads "$threads" --output "$work/out$threads.txt" "$work/in.txt"
done
for threads in 2 3 8; do
  cmp "$work/out1.txt" "$work/out$threads.txt"
done
