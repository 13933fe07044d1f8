# The reader under libFuzzer (clang, ASan, UBSan) for a bounded time, from the
# committed seed files; any crash, sanitizer report or leak fails the step.
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_read -j"$Q418_JOBS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# New inputs go to the scratch corpus; the seeds stay as committed.
if ! TMPDIR="$work" build/fuzz/fuzz/fuzz_read -max_total_time="${Q418_FUZZ_SECONDS:-60}" -max_len=65536 \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" fuzz/corpus/read >"$work/log" 2>&1; then
  tail -n 60 "$work/log"
  mkdir -p build/fuzz/artifacts
  cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build/fuzz/artifacts/ 2>/dev/null || true
  echo "fuzz_read found a fault; inputs kept in build/fuzz/artifacts" >&2
  exit 1
fi
grep -E '^(#[0-9]+.*DONE|Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log" || tail -n 5 "$work/log"
