# The whole tool under libFuzzer: reading, replacing, re-emitting and saving
# arbitrary input, and reaching a fixed point when run on its own output.
source "$(dirname "$0")/../step-env.sh"
scripts/fuzz-run.sh fuzz_tool fuzz/corpus/tool
