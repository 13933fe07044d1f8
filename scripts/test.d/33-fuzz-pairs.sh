# Several pairs replaced together against each pair over every text in turn,
# and the searches under them, under libFuzzer (clang, ASan, UBSan) for a
# bounded time; any difference or fault fails the step.
source "$(dirname "$0")/../step-env.sh"
scripts/fuzz-run.sh fuzz_pairs fuzz/corpus/pairs "${Q418_FUZZ_PAIRS_SECONDS:-20}" 4096
