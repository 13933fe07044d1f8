# The whole tool under libFuzzer: reading, replacing, re-emitting and saving
# arbitrary input, and reaching a fixed point when run on its own output;
# once under C.UTF-8 and once under ja_JP.UTF-8 (files without a mark in code
# page 932). An input costs four runs of the tool, and each run builds the
# document's thousand-entry tables in fresh pages under the address
# sanitizer: one process does some 600 inputs a second, so several fuzz side
# by side (Q418_FUZZ_WORKERS, at most 4 by default).
source "$(dirname "$0")/../step-env.sh"
workers=${Q418_FUZZ_WORKERS:-$(( Q418_JOBS < 4 ? Q418_JOBS : 4 ))}
for locale in C.UTF-8 ja_JP.UTF-8; do
  LC_ALL=$locale scripts/fuzz-run.sh fuzz_tool fuzz/corpus/tool "${Q418_FUZZ_TOOL_SECONDS:-30}" 65536 "$workers"
done
