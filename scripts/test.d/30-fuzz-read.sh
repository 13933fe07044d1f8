# The reader under libFuzzer (clang, ASan, UBSan) for a bounded time, from the
# committed seed files; any crash, sanitizer report or leak fails the step.
source "$(dirname "$0")/../step-env.sh"
scripts/fuzz-run.sh fuzz_read fuzz/corpus/read
