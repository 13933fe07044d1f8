#!/usr/bin/env bash
# What many pairs and long search texts cost q418-cli, as ratios of whole
# runs taken in one interleaved series (each command once per round, in
# turn, so that a drift of the machine's speed falls on all of them):
# - on a generated drawing of 100,000 entities, a pairs file of 10,000
#   pairs against one pair, both with --ignore-case --ignore-width, and the
#   10,000 pairs with those options against the same without them; partial
#   matches and whole texts. 12 of the pairs are words of the drawing's
#   texts (one of them in half-width kana), which change every text; the
#   others match nothing.
# - one text of 1,000,000 units "aaa…", searched with --partial for
#   "aaa…ab" of 100,001 and of 1,001 units: the worst case of a search
#   that compares the key at every position.
# Prints the median seconds of each command and the ratios.
# Usage: bench/pairs.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linux}
rounds=${2:-7}
gen=$build/bench/q418-gen
cli=$build/app/q418-cli
for tool in "$gen" "$cli"; do
  [ -x "$tool" ] || { echo "pairs: $tool is not built (cmake --preset linux && cmake --build build/linux)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

"$gen" 100000 utf8 "$work/drawing.txt" >/dev/null
printf '部品\tパーツ\n' >"$work/one.txt"
awk 'BEGIN {
  n = split("図面 寸法 部品 壁芯 ｶﾀｶﾅ 設計 縮尺 平面図 備考 東京都 鉄骨造 テキスト", word, " ")
  for (i = 0; i < 10000; i++) {
    if (i % 800 == 0 && i / 800 < n) { w = word[i / 800 + 1]; printf "%s\t%s（改）\n", w, w }
    else printf "用語%d\t語%d\n", i, i
  }
}' >"$work/many.txt"
as() { head -c "$1" /dev/zero | tr '\0' a; }
printf 'ch 0 0 10 0 "%s\r\n' "$(as 1000000)" >"$work/long.txt"
printf '%sb\tx\n' "$(as 1000)" >"$work/key1001.txt"
printf '%sb\tx\n' "$(as 100000)" >"$work/key100001.txt"

both=(--ignore-case --ignore-width)
names=(one_partial_ci_iw many_partial_ci_iw many_partial one_whole_ci_iw many_whole_ci_iw many_whole
       key1001 key100001)
declare -A args=(
  [one_partial_ci_iw]="--pairs $work/one.txt --partial ${both[*]} $work/drawing.txt"
  [many_partial_ci_iw]="--pairs $work/many.txt --partial ${both[*]} $work/drawing.txt"
  [many_partial]="--pairs $work/many.txt --partial $work/drawing.txt"
  [one_whole_ci_iw]="--pairs $work/one.txt ${both[*]} $work/drawing.txt"
  [many_whole_ci_iw]="--pairs $work/many.txt ${both[*]} $work/drawing.txt"
  [many_whole]="--pairs $work/many.txt $work/drawing.txt"
  [key1001]="--pairs $work/key1001.txt --partial $work/long.txt"
  [key100001]="--pairs $work/key100001.txt --partial $work/long.txt"
)

declare -A times
for _ in $(seq "$rounds"); do
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086  # the arguments hold no blanks
    t0=$(date +%s.%N)
    "$cli" --quiet --output "$work/out.txt" ${args[$name]}
    t1=$(date +%s.%N)
    times[$name]+="$(echo "$t1 - $t0" | bc -l) "
  done
done
median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A med
for name in "${names[@]}"; do
  med[$name]=$(median "$name")
  printf '%-20s %.3f s\n' "$name" "${med[$name]}"
done
ratio() { printf '%-52s %.2f\n' "$1" "$(echo "${med[$2]} / ${med[$3]}" | bc -l)"; }
echo
ratio "10,000 pairs / one pair, partial, case and width" many_partial_ci_iw one_partial_ci_iw
ratio "10,000 pairs, partial: case and width / without" many_partial_ci_iw many_partial
ratio "10,000 pairs / one pair, whole, case and width" many_whole_ci_iw one_whole_ci_iw
ratio "10,000 pairs, whole: case and width / without" many_whole_ci_iw many_whole
ratio "100,001-unit key / 1,001-unit key in 1,000,000 units" key100001 key1001
