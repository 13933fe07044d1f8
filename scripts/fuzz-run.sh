#!/usr/bin/env bash
# Builds one libFuzzer target (clang, ASan, UBSan) and runs it for a bounded
# time from its committed seed files; any crash, sanitizer report, leak or
# failed property fails the run and keeps the input in build/fuzz/artifacts.
# Usage: scripts/fuzz-run.sh TARGET SEED_FOLDER [SECONDS [MAX_LEN [WORKERS]]]
# WORKERS processes fuzz side by side for the whole time (default 1), each
# as the single one would, sharing the new inputs they find. The
# environment (LC_ALL, say) reaches the target unchanged; its scratch files
# go to the run's own temporary folder, in memory on /dev/shm when there is
# one (the atomic save flushes every file it writes).
set -euo pipefail
target=$1 seeds=$2 seconds=${3:-${Q418_FUZZ_SECONDS:-60}} max_len=${4:-65536} workers=${5:-1}
root=$(pwd)
case $seeds in /*) seed_dir=$seeds ;; *) seed_dir=$root/$seeds ;; esac
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target "$target" -j"${Q418_JOBS:-$(nproc)}"
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# New inputs go to the scratch corpus; the seeds stay as committed.
args=(-max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
      -artifact_prefix="$work/" "$work/corpus" "$seed_dir")
if [ "$workers" -gt 1 ]; then
  # Each worker writes its log to fuzz-N.log in the current folder.
  args=(-jobs="$workers" -workers="$workers" "${args[@]}")
fi
if ! (cd "$work" && TMPDIR="$work" "$root/build/fuzz/fuzz/$target" "${args[@]}" >"$work/log" 2>&1); then
  for log in "$work/log" "$work"/fuzz-*.log; do
    [ -f "$log" ] || continue
    # A worker that finished has its closing statistics.
    if [ "$log" = "$work/log" ] || ! grep -q '^Done [0-9]* runs' "$log"; then tail -n 60 "$log"; fi
  done
  mkdir -p build/fuzz/artifacts
  cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build/fuzz/artifacts/ 2>/dev/null || true
  echo "$target found a fault${LC_ALL:+ under LC_ALL=$LC_ALL}; inputs kept in build/fuzz/artifacts" >&2
  exit 1
fi
if [ "$workers" -gt 1 ]; then
  cat "$work"/fuzz-*.log >"$work/log"
  awk -v w="$workers" -v s="$seconds" '
    /^stat::number_of_executed_units:/ { runs += $2 }
    /^stat::average_exec_per_sec:/ { rates = rates " " $2 }
    /^stat::peak_rss_mb:/ { if ($2 > rss) rss = $2 }
    END { printf "%d workers: %d runs in %d s, %d per second (each:%s), peak rss %d MB\n", w, runs, s, runs / s, rates, rss }
  ' "$work/log"
else
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$work/log" || tail -n 5 "$work/log"
fi
echo "$target${LC_ALL:+ (LC_ALL=$LC_ALL)}: corpus $(ls "$work/corpus" | wc -l) new inputs beside $(ls "$seed_dir" | wc -l) seeds"
