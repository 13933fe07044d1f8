#!/usr/bin/env bash
# Builds one libFuzzer target (clang, ASan, UBSan) and runs it for a bounded
# time from its committed seed files; any crash, sanitizer report, leak or
# failed property fails the run and keeps the input in build/fuzz/artifacts.
# Usage: scripts/fuzz-run.sh TARGET SEED_FOLDER [SECONDS [MAX_LEN]]
# The environment (LC_ALL, say) reaches the target unchanged; its scratch
# files go to the run's own temporary folder, in memory on /dev/shm when
# there is one (the atomic save flushes every file it writes).
set -euo pipefail
target=$1 seeds=$2 seconds=${3:-${Q418_FUZZ_SECONDS:-60}} max_len=${4:-65536}
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target "$target" -j"${Q418_JOBS:-$(nproc)}"
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# New inputs go to the scratch corpus; the seeds stay as committed.
if ! TMPDIR="$work" "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$seeds" >"$work/log" 2>&1; then
  tail -n 60 "$work/log"
  mkdir -p build/fuzz/artifacts
  cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build/fuzz/artifacts/ 2>/dev/null || true
  echo "$target found a fault${LC_ALL:+ under LC_ALL=$LC_ALL}; inputs kept in build/fuzz/artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$work/log" || tail -n 5 "$work/log"
echo "$target: corpus $(ls "$work/corpus" | wc -l) new inputs beside $(ls "$seeds" | wc -l) seeds"
