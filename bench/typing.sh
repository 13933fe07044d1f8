#!/usr/bin/env bash
# The Linux dialog answering the keyboard while it counts before OK, under
# Xvfb, on a generated drawing of ENTITIES entities and on one of as many
# texts (the count's worst case), all three options ticked. Letters are
# typed one every 205 ms, so that each lands while the count that the one
# before started (after its 200 ms pause) is under way; then Escape. Prints,
# per drawing, whether every letter arrived (the settings file keeps the
# search text) and how long the window took to close after Escape, once
# pressed 210 ms after the last letter (while the count it started runs)
# and once a second after it (idle): the difference is what a count holds
# up a key. Each drawing is typed at with the list before OK closed and
# open (the settings file's eighth line): the list is made in the same
# slices, and open it also paints its rows as each new list comes. Given a
# build of the windows preset, the same for the Windows dialog under Wine
# (its display and prefix as the end-to-end step makes them; the drawing
# generator from build/linux, or Q418_GEN).
# Usage: bench/typing.sh [BUILD_DIR] [ENTITIES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)
entities=${2:-1000000}
windows=0
if [ -f "$build/app/win/q418.exe" ]; then
  windows=1
  dialog=$build/app/win/q418.exe
  gen=${Q418_GEN:-$root/build/linux/bench/q418-gen}
else
  dialog=$build/app/q418
  gen=$build/bench/q418-gen
fi
for tool in "$dialog" "$gen"; do
  [ -x "$tool" ] || { echo "typing: $tool is not built" >&2; exit 1; }
done
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "typing: $tool is missing" >&2; exit 1; }
done

if [ "$windows" = 0 ] && [ -z "${Q418_TYPING_INNER:-}" ]; then
  export Q418_TYPING_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$entities"
fi

work=$(mktemp -d)
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
if [ "$windows" = 1 ]; then
  export E2E_ROOT=$root WINEPREFIX=$work/prefix
  # shellcheck source=../tests/e2e/win32/display.sh
  source "$root/tests/e2e/win32/display.sh"
  trap 'e2e_display_stop; rm -rf "$work"' EXIT
  e2e_display_start "$work" >/dev/null
else
  trap 'rm -rf "$work"' EXIT
fi
letters=abcdefghijkl

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run DRAWING WAIT LIST: opens the dialog on DRAWING with the list closed
# (LIST 0) or open (1), types the letters, waits WAIT seconds, presses
# Escape; prints the milliseconds to the close.
run() {
  local dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$dialog" "$dir/"
  cp "$1" "$dir/DAZ_TEMP.TXT"
  printf '\xef\xbb\xbf50\r\n50\r\n\r\n\r\n1\r\n1\r\n1\r\n%s\r\n311\r\n431\r\n' "$3" >"$dir/q418.dat"
  if [ "$windows" = 1 ]; then
    (cd "$dir" && exec wine ./q418.exe </dev/null >/dev/null 2>&1) &
  else
    "$dir/q418" >/dev/null 2>&1 &
  fi
  local pid=$! win a b
  win=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  # The read is over once the program stops using the processor.
  a=-1 b=$(cpu_ticks "$pid")
  while [ "$a" != "$b" ]; do a=$b; sleep 0.3; b=$(cpu_ticks "$pid"); done
  xdotool windowfocus --sync "$win"
  xdotool key shift  # under Wine the first key after a window appears may be lost
  sleep 0.5
  xdotool type --delay 205 "$letters"
  sleep "$2"
  local start end
  start=$(date +%s%N)
  xdotool key Escape
  while kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
  end=$(date +%s%N)
  wait "$pid" || true
  local typed
  typed=$(sed -n 3p "$dir/q418.dat" | tr -d '\r')
  [ "$typed" = "$letters" ] || echo "  keys lost: typed $letters, the box held '$typed'"
  echo $(((end - start) / 1000000))
}

"$gen" "$entities" utf8 "$work/drawing.txt" >/dev/null
{
  printf '\xef\xbb\xbf'
  awk -v n="$entities" 'BEGIN { for (i = 0; i < n; i++) printf "ch 0 %d 10 %d \"ＡＢＣ部品-%d abc\r\n", i, i, i }'
} >"$work/texts.txt"

for drawing in drawing texts; do
  for list in 0 1; do
    counting=$(run "$work/$drawing.txt" 0.21 "$list")
    idle=$(run "$work/$drawing.txt" 1 "$list")
    shown=closed
    [ "$list" = 1 ] && shown=open
    echo "$drawing ($entities), list $shown: close after Escape ${counting} ms while counting, ${idle} ms idle"
  done
done
