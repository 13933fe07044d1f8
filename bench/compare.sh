#!/usr/bin/env bash
# Times q418-cli against what a user would do instead, or what bounds it, on
# the same generated interchange files: cat to /dev/null (reading), iconv
# (decoding and encoding), GNU sed substituting the same text into a new
# file, and `sed -i` followed by `sync` (an in-place rewrite with the
# durability q418-cli gives: it flushes its file to disk before the rename).
# q418-cli runs with its default thread count (the processor count) and,
# for comparison, with --threads 1.
# Prints a Markdown table: best of N runs, ratios to sed, peak memory of
# q418-cli relative to the file size, and the growth from 100,000 to
# 1,000,000 entities.
# Usage: bench/compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linux}
runs=${2:-5}
gen=$build/bench/q418-gen
cli=$build/app/q418-cli
for tool in "$gen" "$cli"; do
  [ -x "$tool" ] || { echo "compare: $tool is not built (cmake --preset linux && cmake --build build/linux)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

find_text='部品'
repl_text='パーツ'

best_of() {  # best wall time in seconds of "$@", run $runs times
  local best="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}

peak_kb() {  # peak resident set size in KiB of "$@"
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/^\s*Maximum resident set size (kbytes): //p'
}

# The whole q418-cli process, start-up included, as the host runs it.
cli_run() {  # cli_run FILE OUT [options...]
  local file=$1 out=$2
  shift 2
  LC_ALL=ja_JP.UTF-8 "$cli" --quiet --partial --find "$find_text" --replace "$repl_text" "$@" --output "$out" "$file"
}

printf '| entities | encoding | size (MB) | cat | iconv | sed | sed -i + sync | q418-cli | q418-cli 1 thread | q418-cli / sed | peak memory / size |\n'
printf '|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
declare -A cli_time
for enc in utf8 cp932; do
  sizes="100000 1000000"
  [ "$enc" = cp932 ] && sizes="1000 $sizes"
  for n in $sizes; do
    file=$work/in-$enc-$n.txt
    "$gen" "$n" "$enc" "$file" >/dev/null
    size=$(stat -c %s "$file")
    if [ "$enc" = utf8 ]; then
      from=UTF-8; sed_find=$find_text; sed_repl=$repl_text
    else
      from=CP932
      sed_find=$(printf '%s' "$find_text" | iconv -f UTF-8 -t CP932)
      sed_repl=$(printf '%s' "$repl_text" | iconv -f UTF-8 -t CP932)
    fi
    t_cat=$(best_of sh -c "cat '$file' >/dev/null")
    t_iconv=$(best_of sh -c "iconv -f $from -t UTF-16LE '$file' >/dev/null")
    t_sed=$(best_of env LC_ALL=C sh -c "sed 's/$sed_find/$sed_repl/g' '$file' >'$work/sed.out'")
    # sed -i rewrites its input in place; after the first run there is
    # nothing left to substitute, which makes sed a little faster, not
    # slower. sync FILE flushes that one file, as q418-cli does.
    cp "$file" "$work/sed.txt"
    t_sedi=$(best_of env LC_ALL=C sh -c "sed -i 's/$sed_find/$sed_repl/g' '$work/sed.txt' && sync '$work/sed.txt'")
    t_cli=$(best_of cli_run "$file" "$work/cli.out")
    t_cli1=$(best_of cli_run "$file" "$work/cli.out" --threads 1)
    peak=$(peak_kb env LC_ALL=ja_JP.UTF-8 "$cli" --quiet --partial --find "$find_text" --replace "$repl_text" --output "$work/cli.out" "$file")
    cli_time[$enc-$n]=$t_cli
    printf '| %s | %s | %.3f | %s | %s | %s | %s | %s | %s | %.2f | %.2f |\n' "$n" "$enc" "$(echo "$size / 1000000" | bc -l)" \
      "$t_cat" "$t_iconv" "$t_sed" "$t_sedi" "$t_cli" "$t_cli1" "$(echo "$t_cli / $t_sed" | bc -l)" "$(echo "$peak * 1024 / $size" | bc -l)"
  done
done
echo
for enc in utf8 cp932; do
  printf 'growth %s, 100,000 -> 1,000,000 entities: %.1fx\n' "$enc" "$(echo "${cli_time[$enc-1000000]} / ${cli_time[$enc-100000]}" | bc -l)"
done
