#!/usr/bin/env bash
# End-to-end test of the Windows dialog under Wine inside Xvfb: first the
# dialog created in process (layout, limits, keys through the dialog
# manager), then q418.exe as a user runs it, driven by xdotool: texts from
# the settings file, Return, Escape, Alt+F4, Alt+Y, Alt+N, Tab and Space, OK
# with an empty search text, the width tick from the settings and from the
# keyboard, the count on the message line as the user types and ticks,
# the edit limit with surrogate pairs, the list before OK (Alt+L, Down,
# Space, Enter; opened from the settings), the window's place on the screen,
# an interchange file that another program holds (briefly or for long), one
# that another program replaces, truncates or deletes before OK, two dialogs
# on one folder, one deep in a folder tree, and the end of the session. The
# rewritten interchange file is compared with what q418-cli
# makes of the same input. Usage: e2e.sh BUILD_DIR (a build of the windows
# preset).
set -euo pipefail
E2E_ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
export E2E_ROOT
build=$(cd "${1:-$E2E_ROOT/build/windows}" && pwd)
out=$build/e2e
exe=$build/app/win/q418.exe
cli=$build/app/q418-cli.exe
dialog_test=$build/tests/e2e/win32/test_win_dialog.exe
sendtext=$build/tests/e2e/win32/q418-sendtext.exe
holdfile=$build/tests/e2e/win32/q418-holdfile.exe
grabtemp=$build/tests/e2e/win32/q418-grabtemp.exe
readcontrol=$build/tests/e2e/win32/q418-readcontrol.exe
# The drawing generator of the benchmarks, a Linux program.
gen=${Q418_GEN:-$E2E_ROOT/build/linux/bench/q418-gen}
# What the X server shows as the pointer (XFixes), a Linux program.
cursorimage=${Q418_CURSORIMAGE:-$E2E_ROOT/build/linux/tests/q418-cursorimage}
export WINEPREFIX=${Q418_E2E_WINEPREFIX:-$out/prefix}
export LC_ALL=C.UTF-8

# shellcheck source=display.sh
source "$E2E_ROOT/tests/e2e/win32/display.sh"
trap e2e_display_stop EXIT
e2e_display_start "$out"
echo "e2e: display $DISPLAY, prefix $WINEPREFIX"

failures=0
fail() {
  echo "e2e FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

# --- the dialog in process -------------------------------------------------
case_name=dialog
if ! (cd "$(dirname "$dialog_test")" && timeout 120 wine "./$(basename "$dialog_test")" </dev/null \
      >"$out/test_win_dialog.log" 2>&1); then
  tr -d '\r' <"$out/test_win_dialog.log" >&2
  fail "test_win_dialog failed"
else
  tr -d '\r' <"$out/test_win_dialog.log" | grep -E '^\[  PASSED  \]'
fi

# --- the program -----------------------------------------------------------
BOM=$'\xef\xbb\xbf'
case_name=""

# write_lines FILE LINE...: UTF-8 with the byte-order mark, CR LF after each line.
write_lines() {
  local file=$1
  shift
  { printf '%s' "$BOM"; printf '%s\r\n' "$@"; } >"$file"
}

sample_interchange() {
  write_lines "$1" \
    'lc1' \
    'ch 0 0 10 0 "古い文字' \
    'ch 0 20 10 20 "まったく別の文字列' \
    '0 0 100 50' \
    'ch 5 5 15 5 "古い'
}

# new_case NAME: a folder with the program and the sample interchange file.
new_case() {
  case_name=$1
  dir=$out/cases/$case_name
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$exe" "$dir/q418.exe"
  sample_interchange "$dir/DAZ_TEMP.TXT"
  cp "$dir/DAZ_TEMP.TXT" "$dir/original.txt"
}

# start_app: runs the program in $dir and finds its window (WIN).
start_app() {
  (cd "$dir" && WINEDEBUG=${APP_WINEDEBUG:-$WINEDEBUG} exec wine ./q418.exe </dev/null >>"$dir/app.log" 2>&1) &
  APP_PID=$!
  WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP_PID" 2>/dev/null | head -1 || true)
  if [ -z "$WIN" ]; then
    fail "no window appeared"
    stop_app
    return 1
  fi
  # The window shows before the interchange file is read, and what is typed
  # during the read is dropped: a question to one of its controls is
  # answered only once the dialog takes input again.
  wine "$readcontrol" LabelM </dev/null >/dev/null 2>&1 || true
  xdotool windowfocus --sync "$WIN"
  xdotool key shift  # the first key after a window appears may be lost
}

# stop_app: ends the program if it is still running (a failed case).
stop_app() {
  if kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
}

# wait_exit [STATUS]: the program must end within 15 s with STATUS (0).
wait_exit() {
  local expected=${1:-0} i
  for ((i = 0; i < 150; i++)); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    fail "the window did not close"
    stop_app
    return 1
  fi
  local status=0
  wait "$APP_PID" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# still_open: the window is still there after a moment.
still_open() {
  sleep 0.7
  kill -0 "$APP_PID" 2>/dev/null && xdotool getwindowname "$WIN" >/dev/null 2>&1
}

# history_of TEXT: a history's lines that hold TEXT alone (none when it is
# empty or longer than a box takes).
history_of() {
  if [ -n "$1" ] && [ "${#1}" -le 255 ]; then printf '%s\n' 1 "$1"; else echo 0; fi
}

# expect_settings LEFT TOP FIND REPLACE TICK1 TICK2 [TICK3 [LIST W H]]: the
# settings file as saved; the third tick (ignore width) is 0 unless given,
# the list closed at its designed open size unless given; the histories
# hold FIND and REPLACE alone.
expect_settings() {
  local expected=$dir/expected.dat
  if [ $# -eq 6 ]; then set -- "$@" 0; fi
  if [ $# -eq 7 ]; then set -- "$@" 0 311 431; fi
  local find=$3 replace=$4 line
  local -a histories=()
  while IFS= read -r line; do histories+=("$line"); done < <(history_of "$find"; history_of "$replace")
  write_lines "$expected" "$@" "${histories[@]}"
  cmp -s "$expected" "$dir/q418.dat" || fail "settings file: $(od -c "$dir/q418.dat" 2>&1 | head -5)"
}

expect_unchanged() {
  cmp -s "$dir/original.txt" "$dir/DAZ_TEMP.TXT" || fail "the interchange file changed"
}

# expect_rewritten ARGS...: DAZ_TEMP.TXT as q418-cli rewrites the original with ARGS.
expect_rewritten() {
  cp "$dir/original.txt" "$dir/oracle.txt"
  if ! (cd "$dir" && timeout 30 wine "$(winepath -w "$cli")" "$@" --output "$(winepath -w "$dir/expected.txt")" \
        "$(winepath -w "$dir/oracle.txt")" </dev/null >"$dir/cli.log" 2>&1); then
    fail "q418-cli failed: $(cat "$dir/cli.log")"
    return
  fi
  cmp -s "$dir/expected.txt" "$dir/DAZ_TEMP.TXT" || fail "interchange file differs from q418-cli's"
}

window_geometry() {  # sets X Y WIDTH HEIGHT of the whole window
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
}

# expect_only_files NAME...: nothing else in $dir (no temporary file left).
expect_only_files() {
  local extra
  extra=$(ls -A "$dir" | grep -vxF -f <(printf '%s\n' "$@" q418.exe app.log original.txt expected.dat) || true)
  [ -z "$extra" ] || fail "left in the folder: $extra"
}

# start_holder [SECONDS]: another program holds DAZ_TEMP.TXT open, sharing
# only reading, for SECONDS or until stop_holder (HOLD_PID).
start_holder() {
  (cd "$dir" && exec wine "$holdfile" DAZ_TEMP.TXT "$@" </dev/null >"$dir/hold.log" 2>&1) &
  HOLD_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    grep -q held "$dir/hold.log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "q418-holdfile did not open the file: $(cat "$dir/hold.log")"
  return 1
}

HOLD_PID=""
stop_holder() {
  [ -n "$HOLD_PID" ] || return 0
  kill "$HOLD_PID" 2>/dev/null || true
  wait "$HOLD_PID" 2>/dev/null || true
  HOLD_PID=""
}

# other_window: a visible window of the program besides WIN, within 10 s (BOX).
other_window() {
  local i
  BOX=""
  for ((i = 0; i < 100; i++)); do
    BOX=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$WIN" | head -1 || true)
    [ -n "$BOX" ] && return 0
    sleep 0.1
  done
  return 1
}

if [ ! -f "$exe" ] || [ ! -f "$cli" ]; then
  echo "e2e: q418.exe or q418-cli.exe not built, program cases skipped" >&2
  exit "$((failures > 0))"
fi

# One executable each, with only the system's DLLs, a version resource of
# the project's version, and (the dialog) the common-controls manifest.
case_name=executables
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for f in "$exe" "$cli"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
  for d in $dlls; do
    case $d in
      KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | SHELL32.DLL) ;;
      *) fail "$(basename "$f") needs $d" ;;
    esac
  done
  x86_64-w64-mingw32-windres -i "$f" -O rc 2>/dev/null | grep -q "VALUE \"FileVersion\", \"$version\"" ||
    fail "$(basename "$f") has no version resource $version"
done
grep -q 'Microsoft.Windows.Common-Controls' "$exe" || fail "no common-controls manifest"
grep -q '<dpiAware[^>]*>false<' "$exe" || fail "the manifest does not declare the program DPI-unaware"
grep -q '<longPathAware[^>]*>true<' "$exe" || fail "the manifest does not declare the program long-path aware"

# Return with texts from the settings file: replaced as q418-cli does,
# settings written; the window opens at the saved place, with our title and icon.
new_case return
write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
if start_app; then
  window_geometry
  [ "$X,$Y" = "200,150" ] || fail "window at $X,$Y, saved 200,150"
  [ "$(xdotool getwindowname "$WIN")" = 'q418 - 文字置換' ] || fail "title $(xdotool getwindowname "$WIN")"
  xprop -id "$WIN" _NET_WM_ICON | grep -q '=' || fail "no window icon"
  sleep 0.3
  import -window "$WIN" "$out/q418-dialog.png" || fail "no screenshot"
  xdotool key Return
  wait_exit && {
    expect_rewritten --find '古い' --replace '新しい' --partial
    grep -q '新しい文字' "$dir/DAZ_TEMP.TXT" || fail "no replaced text in the result"
    expect_settings 200 150 '古い' '新しい' 1 0
  }
fi

# Escape: the interchange file keeps its bytes; a 300-character search text
# from the settings file comes back cut to 255 characters.
new_case escape
long=$(printf 'あ%.0s' $(seq 300))
write_lines "$dir/q418.dat" 60 70 "$long" '' 0 1
if start_app; then
  xdotool key Escape
  wait_exit && { expect_unchanged; expect_settings 60 70 "$(printf 'あ%.0s' $(seq 255))" '' 0 1; }
fi

# Alt+F4 closes like Cancel.
new_case alt-f4
write_lines "$dir/q418.dat" 60 70 '古い' 'x' 1 1
if start_app; then
  xdotool key alt+F4
  wait_exit && { expect_unchanged; expect_settings 60 70 '古い' 'x' 1 1; }
fi

# No settings file: the defaults; OK with the empty search text keeps the
# window open, then a typed text, Tab to the options, Space, Alt+Y confirms.
new_case empty-then-typed
# A relay trace of MessageBeep alone shows the beep's value.
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d user32.MessageBeep /f >/dev/null 2>&1
if APP_WINEDEBUG=+relay start_app; then
  xdotool key Return
  still_open || fail "OK with an empty search text closed the window"
  sleep 0.2
  grep -q 'Call user32.MessageBeep(0000ffff)' "$dir/app.log" || fail "no MessageBeep(0xFFFF)"
  xdotool type --delay 20 'zz'
  xdotool key Tab
  xdotool type --delay 20 'yy'
  xdotool key Tab Tab space Tab space alt+y
  wait_exit && {
    expect_rewritten --find zz --replace yy --partial --ignore-case
    expect_settings 50 50 zz yy 1 1
  }
fi
wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true

# Alt+N cancels after editing; Enter in Edit2 confirms in the next run.
new_case alt-n
write_lines "$dir/q418.dat" 100 100 '古い' '' 0 0
if start_app; then
  xdotool key End
  xdotool type --delay 20 'X'
  xdotool key alt+n
  wait_exit && { expect_unchanged; expect_settings 100 100 '古いX' '' 0 0; }
fi
if start_app; then
  xdotool key Tab
  xdotool type --delay 20 'Q'
  xdotool key Return
  wait_exit && { expect_rewritten --find '古いX' --replace Q; expect_settings 100 100 '古いX' Q 0 0; }
fi

# A drawing that writes the same floor in both widths.
width_interchange() {
  write_lines "$1" 'lc1' 'ch 0 0 10 0 "1F平面図' 'ch 0 9 10 9 "１Ｆ倉庫' 'ch 0 18 10 18 "2F平面図'
  cp "$1" "$dir/original.txt"
}

# expect_control NAME TEXT WHAT: q418-readcontrol NAME reads TEXT within 3 s.
expect_control() {
  local i got=""
  for ((i = 0; i < 30; i++)); do
    got=$(wine "$readcontrol" "$1" </dev/null 2>/dev/null || true)
    [ "$got" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3 '$got', expected '$2'"
}

# expect_message TEXT: the message line reads TEXT within 3 s.
expect_message() { expect_control LabelM "$1" "message line"; }

# The width tick from the seventh line of the settings: OK replaces １Ｆ as
# 1F, as q418-cli --ignore-width does, and the tick is saved.
new_case width-from-settings
width_interchange "$dir/DAZ_TEMP.TXT"
write_lines "$dir/q418.dat" 100 100 1F '階' 1 0 1
if start_app; then
  xdotool key Return
  wait_exit && {
    expect_rewritten --find 1F --replace '階' --partial --ignore-width
    grep -q '"階倉庫' "$dir/DAZ_TEMP.TXT" || fail "the full-width floor was not replaced"
    expect_settings 100 100 1F '階' 1 0 1
  }
fi

# The count follows typing and ticking: the message line is blank for an
# empty search text, counts 1F, then also １Ｆ once the third box (four
# tabs on) is ticked with Space, and says when nothing matches; Escape
# leaves the drawing as it was. A settings file of six lines leaves the box
# off; the tick typed is saved.
new_case width-count
width_interchange "$dir/DAZ_TEMP.TXT"
write_lines "$dir/q418.dat" 100 100 '' '' 1 0
if start_app; then
  sleep 0.5
  expect_message ''
  xdotool type --delay 20 '1F'
  expect_message '置換される文字: 1 件'
  xdotool key Tab Tab Tab Tab Tab space
  expect_message '置換される文字: 2 件'
  xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab End
  xdotool type --delay 20 'z'
  expect_message '置換される文字はありません'
  xdotool key Home shift+End BackSpace
  expect_message ''
  xdotool key Escape
  wait_exit && { expect_unchanged; expect_settings 100 100 '' '' 1 0 1; }
fi

# expect_list STATE: the list before OK reads STATE within 3 s: "hidden",
# or its rows, the focused row and a 1 or 0 per tick.
expect_list() { expect_control ListView1 "$1" list; }

# A partial search for 1F that also hits 11F and B1F, and １Ｆ when widths
# are ignored.
floors_interchange() {
  write_lines "$1" 'lc1' 'ch 0 0 10 0 "1F平面図' 'ch 0 9 10 9 "11F倉庫' 'ch 0 18 10 18 "2F平面図' \
    'ch 0 27 10 27 "B1F機械室' 'ch 0 36 10 36 "１Ｆ会議室'
  cp "$1" "$dir/original.txt"
}

# The list before OK: Alt+L opens it below the message line with the focus
# on its first row, Down and Space untick the second (11F倉庫, the second
# text of the file), the message line counts the exclusion; ticking the
# width option (Shift+Tab back from the list) makes the list again with
# １Ｆ会議室 too, 11F倉庫 still unticked; Tab goes back to the list and
# Enter replaces the ticked rows only, as q418-cli --skip does. The window
# grows downward and stays on the screen; the open list is saved.
new_case list-skip
floors_interchange "$dir/DAZ_TEMP.TXT"
write_lines "$dir/q418.dat" 100 100 1F '階' 1 0
if start_app; then
  expect_message '置換される文字: 3 件'
  expect_list hidden
  window_geometry
  closed_width=$WIDTH closed_height=$HEIGHT
  xdotool key alt+l
  expect_list '3 0 111'
  xdotool key Down space
  expect_list '3 1 101'
  expect_message '置換される文字: 2 件（1 件は除外）'
  xdotool key shift+Tab space
  expect_list '4 1 1011'
  expect_message '置換される文字: 3 件（1 件は除外）'
  xdotool key Tab
  window_geometry
  [ "$X,$Y" = "100,100" ] || fail "the open window moved to $X,$Y"
  [ "$HEIGHT" -ge $((closed_height + 200)) ] || fail "the open window is ${WIDTH}x$HEIGHT, closed ${closed_width}x$closed_height"
  [ $((Y + HEIGHT)) -le 800 ] || fail "the open window leaves the screen: ${WIDTH}x$HEIGHT at $X,$Y"
  sleep 0.3
  import -window "$WIN" "$out/q418-list.png" || fail "no screenshot of the list"
  xdotool key Return
  wait_exit && {
    expect_rewritten --find 1F --replace '階' --partial --ignore-width --skip 2
    grep -q '"11F倉庫' "$dir/DAZ_TEMP.TXT" || fail "the unticked text was replaced"
    grep -q '"階会議室' "$dir/DAZ_TEMP.TXT" || fail "a ticked text was not replaced"
    expect_settings 100 100 1F '階' 1 0 1 1 311 431
  }
fi

# Opened from the settings: the list shows at the saved size (what is
# saved again after a round trip), near the bottom of the screen the
# window moves up onto it; Alt+L closes it to exactly the closed dialog,
# and Escape leaves the drawing as it was.
new_case list-restored
floors_interchange "$dir/DAZ_TEMP.TXT"
write_lines "$dir/q418.dat" 100 600 1F '階' 1 0 0 1 420 380
if start_app; then
  expect_list '3 0 111'
  window_geometry
  [ $((Y + HEIGHT)) -le 800 ] && [ "$Y" -ge 0 ] || fail "the open window leaves the screen: ${WIDTH}x$HEIGHT at $X,$Y"
  [ "$WIDTH" -ge 420 ] && [ "$HEIGHT" -ge 380 ] || fail "the open window is ${WIDTH}x$HEIGHT, saved 420x380"
  open_y=$Y
  xdotool key alt+l
  expect_list hidden
  window_geometry
  [ "${closed_width:-0}x${closed_height:-0}" = "${WIDTH}x$HEIGHT" ] ||
    fail "closed again, the window is ${WIDTH}x$HEIGHT, not ${closed_width:-?}x${closed_height:-?}"
  xdotool key Escape
  wait_exit && { expect_unchanged; expect_settings 100 "$open_y" 1F '階' 1 0 0 0 420 380; }
fi

# Typing stops at 255 code units; characters beyond ASCII, a surrogate pair
# among them, arrive exactly (typed as Unicode key events, not X11 keys).
new_case typed-limit
if start_app; then
  printf '%s' '𠮷' >"$dir/typed.txt"
  printf '字%.0s' $(seq 300) >>"$dir/typed.txt"
  timeout 30 wine "$sendtext" "$(winepath -w "$dir/typed.txt")" </dev/null >/dev/null 2>&1 || fail "q418-sendtext failed"
  xdotool key Escape
  wait_exit && expect_settings 50 50 "𠮷$(printf '字%.0s' $(seq 253))" '' 0 0
fi

# With 254 units in Edit1 a surrogate pair does not fit, typed or pasted:
# the box keeps its 254 units rather than taking half the pair.
new_case pair-at-limit
long=$(printf '字%.0s' $(seq 254))
write_lines "$dir/q418.dat" 50 50 "$long" '' 0 0
printf '%s' '𠮷' >"$dir/pair.txt"
if start_app; then
  xdotool key End
  timeout 30 wine "$sendtext" "$(winepath -w "$dir/pair.txt")" </dev/null >/dev/null 2>&1 || fail "q418-sendtext failed"
  timeout 30 wine "$sendtext" --clipboard "$(winepath -w "$dir/pair.txt")" </dev/null >/dev/null 2>&1 ||
    fail "q418-sendtext --clipboard failed"
  xdotool key ctrl+v
  sleep 0.2
  xdotool key Escape
  wait_exit && expect_settings 50 50 "$long" '' 0 0
fi

# A saved place far outside every screen: the window opens on the screen
# and that place is what is saved.
new_case off-screen
write_lines "$dir/q418.dat" 30000 -30000 '' '' 0 0
if start_app; then
  window_geometry
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1280 ] || [ $((Y + HEIGHT)) -gt 800 ]; then
    fail "window at $X,$Y size ${WIDTH}x$HEIGHT is not on the 1280x800 screen"
  fi
  xdotool key Escape
  wait_exit && { expect_unchanged; expect_settings "$X" "$Y" '' '' 0 0; }
fi

# Saved places that would leave a sliver on the screen, the window half off
# it, or at the limits of int: the window opens wholly on the screen, at the
# edge nearest to where it was saved, and that place is what is saved.
for place in "1279 10" "10 799" "-316 10" "1270 790" "-250 -15" "2147483647 100" "-2147483648 2147483647"; do
  new_case "place-${place/ /_}"
  # shellcheck disable=SC2086  # the two numbers are two lines
  write_lines "$dir/q418.dat" $place '' '' 0 0
  if start_app; then
    window_geometry
    if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1280 ] || [ $((Y + HEIGHT)) -gt 800 ]; then
      fail "window at $X,$Y size ${WIDTH}x$HEIGHT is not wholly on the 1280x800 screen"
    fi
    read -r left top <<<"$place"
    [ "$left" -lt 0 ] && left=0
    [ $((left + WIDTH)) -gt 1280 ] && left=$((1280 - WIDTH))
    [ "$top" -lt 0 ] && top=0
    [ $((top + HEIGHT)) -gt 800 ] && top=$((800 - HEIGHT))
    [ "$X,$Y" = "$left,$top" ] || fail "window at $X,$Y, expected $left,$top"
    xdotool key Escape
    wait_exit && expect_settings "$X" "$Y" '' '' 0 0
  fi
done

# Wholly on the screen, touching its right and bottom edges: kept exactly.
new_case at-the-edges
write_lines "$dir/q418.dat" 50 50 '' '' 0 0
if start_app; then
  window_geometry
  edge_left=$((1280 - WIDTH)) edge_top=$((800 - HEIGHT))
  xdotool key Escape
  wait_exit
  write_lines "$dir/q418.dat" "$edge_left" "$edge_top" '' '' 0 0
  if start_app; then
    window_geometry
    [ "$X,$Y" = "$edge_left,$edge_top" ] || fail "window at $X,$Y, saved $edge_left,$edge_top"
    xdotool key Escape
    wait_exit && expect_settings "$edge_left" "$edge_top" '' '' 0 0
  fi
fi

# Another program holds DAZ_TEMP.TXT open without letting it be replaced:
# OK tries for about two seconds, then says so in a message box owned by the
# dialog; Return dismisses it, the exit status is 1, the host's file is as
# it was, the settings are saved and no temporary file is left.
new_case held-long
write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
if start_holder && start_app; then
  xdotool key Return
  if other_window; then
    [ "$(xdotool getwindowname "$BOX")" = 'q418 - 文字置換' ] || fail "message box title $(xdotool getwindowname "$BOX")"
    owner=$(xprop -id "$BOX" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ "$((owner))" = "$WIN" ] || fail "the message box is not owned by the dialog ($owner)"
    [ "$(xdotool getwindowfocus)" = "$BOX" ] || fail "the message box has no keyboard focus"
    import -window "$BOX" "$out/q418-error.png" || fail "no screenshot of the message box"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended under its message box"
    xdotool key Return
    wait_exit 1 && {
      expect_unchanged
      expect_settings 200 150 '古い' '新しい' 1 0
      expect_only_files DAZ_TEMP.TXT q418.dat hold.log
    }
  else
    fail "no message box after OK"
    stop_app
  fi
fi
stop_holder

# Keys pressed while OK tries the held file (Return, then Space and Return,
# as a user who thinks the dialog hangs) do not answer the message that
# follows: it is still up afterwards, and only a key pressed while it shows
# takes it down.
new_case held-keys
write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
if start_holder 12 && start_app; then
  xdotool key Return
  sleep 0.3
  xdotool key space
  sleep 0.2
  xdotool key Return
  if other_window; then
    sleep 1
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: the keys typed before answered the message"
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$BOX" ||
      fail "the message box went: the keys typed before answered it"
    xdotool key Return
    wait_exit 1 && { expect_unchanged; expect_settings 200 150 '古い' '新しい' 1 0; }
  else
    fail "no message box after OK"
    stop_app
  fi
fi
stop_holder

# Held for 0.8 s only: OK waits for it and succeeds (the program ends only
# after the holder has let go).
new_case held-briefly
write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
if start_app && start_holder 0.8; then
  xdotool key Return
  wait_exit && {
    grep -q released "$dir/hold.log" || fail "the program ended before the file was let go"
    expect_rewritten --find '古い' --replace '新しい' --partial
    expect_only_files DAZ_TEMP.TXT q418.dat hold.log oracle.txt expected.txt cli.log
  }
fi
stop_holder

# Another program opens the temporary file without sharing it the moment it
# appears (a virus scanner) while OK writes a drawing of 1,000,000
# entities: it is kept out while the write lasts, so the rename and the
# clean-up never wait for it, and no temporary file stays.
new_case scanned-temp
if [ -x "$gen" ]; then
  "$gen" 1000000 utf8 "$dir/DAZ_TEMP.TXT" >/dev/null
  cp "$dir/DAZ_TEMP.TXT" "$dir/original.txt"
  write_lines "$dir/q418.dat" 200 150 '部品' 'パーツ' 1 0
  if start_app; then
    (exec wine "$grabtemp" "$(winepath -w "$dir")" 60 </dev/null >"$dir/grab.log" 2>&1) &
    GRAB_PID=$!
    for ((i = 0; i < 200; i++)); do grep -q watching "$dir/grab.log" 2>/dev/null && break; sleep 0.05; done
    xdotool key Return
    wait_exit && {
      ls "$dir" | grep -q 'q418tmp$' && fail "a temporary file stayed: $(ls "$dir")"
      wait "$GRAB_PID" 2>/dev/null || true
      grep -q 'seen [1-9]' "$dir/grab.log" || fail "the scanner never saw the temporary file: $(cat "$dir/grab.log")"
      expect_rewritten --find '部品' --replace 'パーツ' --partial
      expect_only_files DAZ_TEMP.TXT q418.dat grab.log oracle.txt expected.txt cli.log
    }
    kill "$GRAB_PID" 2>/dev/null || true
    wait "$GRAB_PID" 2>/dev/null || true
  fi
else
  fail "no drawing generator at $gen (build the linux preset's q418-gen)"
fi

# While a drawing is read at the start, the pointer over the window is the
# wait cursor, and the arrow once the dialog takes input: Wine gives a window
# its cursor only once the program has handled the pointer's arrival, an
# empty image before. How long a read lasts depends on the machine, so
# DAZ_TEMP.TXT is a pipe here that the test feeds 64 KiB at a time until it
# has seen the cursor, and only then gives the rest and the end. A
# screenshot holds no pointer, so its image is asked of the X server.
# check_wait_cursor BEFORE [AFTER]: the pointer at BEFORE as the program
# starts, moved to AFTER (over the window) once the window shows.
check_wait_cursor() {
  local drawing=$out/wait-cursor.txt chunks fed=0 root_image busy="" seen="" image arrow previous="" i
  chunks=$((($(stat -c %s "$drawing") + 65535) / 65536))
  rm -f "$dir/DAZ_TEMP.TXT" "$dir/original.txt"
  mkfifo "$dir/DAZ_TEMP.TXT"
  write_lines "$dir/q418.dat" 100 100 '' '' 0 0
  xdotool mousemove $1
  root_image=$("$cursorimage")
  # Opened for reading and writing, the pipe needs no reader yet; it ends
  # when the test closes it, so the program must not get a copy.
  exec 7<>"$dir/DAZ_TEMP.TXT"
  (cd "$dir" && exec wine ./q418.exe </dev/null >>"$dir/app.log" 2>&1 7>&-) &
  APP_PID=$!
  WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid "$APP_PID" 2>/dev/null | head -1 || true)
  if [ -z "$WIN" ]; then
    exec 7>&-
    fail "no window appeared"
    stop_app
    return
  fi
  [ $# -gt 1 ] && xdotool mousemove $2
  # The first image that is neither empty nor the root window's, taken
  # while the program still waits for more of the file, must not be the
  # arrow the dialog shows afterwards.
  while [ "$fed" -lt "$chunks" ]; do
    timeout 20 dd if="$drawing" bs=65536 skip="$fed" count=1 status=none >&7 || break
    fed=$((fed + 1))
    image=$("$cursorimage" || true)
    seen="$seen${seen:+, }$image"
    case "$image" in *" 0 "* | "$root_image" | "") ;; *) busy=$image; break ;; esac
  done
  timeout 60 dd if="$drawing" bs=65536 skip="$fed" status=none >&7 || true
  exec 7>&-
  timeout 30 wine "$readcontrol" LabelM </dev/null >/dev/null 2>&1 || fail "the dialog did not take input after the read"
  # The wait cursor is animated, a new image about every 25 ms: the arrow
  # is the image that stays, once a move of the pointer has reached the
  # idle dialog.
  xdotool mousemove_relative 1 1
  for ((i = 0; i < 50; i++)); do
    arrow=$("$cursorimage" || true)
    [ "$arrow" = "$previous" ] && break
    previous=$arrow
    sleep 0.1
  done
  if [ -z "$busy" ]; then
    fail "no cursor over the window while it read $fed of $chunks pieces (images seen: $(echo "$seen" | cut -c1-300))"
  elif [ "$busy" = "$arrow" ]; then
    fail "the cursor while reading was the arrow it shows afterwards ($busy)"
  fi
  xdotool windowfocus --sync "$WIN"
  xdotool key Escape
  wait_exit && { [ -p "$dir/DAZ_TEMP.TXT" ] || fail "the pipe was replaced: $(ls -l "$dir")"; }
  rm -f "$dir/DAZ_TEMP.TXT"
}
if [ -x "$gen" ] && [ -x "$cursorimage" ]; then
  "$gen" 500000 utf8 "$out/wait-cursor.txt" >/dev/null
  new_case wait-cursor
  check_wait_cursor "200 180"
  new_case wait-cursor-later
  check_wait_cursor "900 600" "200 180"
  rm -f "$out/wait-cursor.txt"
else
  fail "no drawing generator at $gen or no cursor helper at $cursorimage (build the linux preset)"
fi

# Another program replaces, truncates or deletes DAZ_TEMP.TXT while the
# dialog is open: OK says so in a message box and writes nothing; the exit
# status is 1, the file is as that program left it (a deleted one is not
# made again) and the settings are saved.
for change in replaced truncated deleted; do
  new_case "changed-$change"
  write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
  if start_app; then
    case $change in
      replaced)
        write_lines "$dir/other.txt" 'ch 0 0 10 0 "別のプログラムの文字'
        mv "$dir/other.txt" "$dir/DAZ_TEMP.TXT"
        ;;
      truncated) : >"$dir/DAZ_TEMP.TXT" ;;
      deleted) rm "$dir/DAZ_TEMP.TXT" ;;
    esac
    [ -e "$dir/DAZ_TEMP.TXT" ] && cp "$dir/DAZ_TEMP.TXT" "$dir/original.txt"
    xdotool key Return
    if other_window; then
      xdotool key Return
      wait_exit 1 && {
        expect_settings 200 150 '古い' '新しい' 1 0
        if [ "$change" = deleted ]; then
          [ ! -e "$dir/DAZ_TEMP.TXT" ] || fail "the deleted file was made again"
          expect_only_files q418.dat
        else
          expect_unchanged
          expect_only_files DAZ_TEMP.TXT q418.dat
        fi
      }
    else
      fail "no message box after OK"
      stop_app
    fi
  fi
done

# click_ok: a click on the middle of the OK button of WIN (its place in
# the window as the dialog lays it out on this display).
click_ok() {
  xdotool mousemove --window "$WIN" 49 232 click 1
}

# Two dialogs on one folder: the second opens while the first is open; the
# first OK writes, the second OK finds the file changed, says so and leaves
# the first one's result.
new_case two-dialogs
write_lines "$dir/q418.dat" 200 150 '古い' '新しい' 1 0
if start_app; then
  FIRST_PID=$APP_PID FIRST_WIN=$WIN
  write_lines "$dir/q418.dat" 600 150 '古い' '別の' 1 0  # beside the first
  if start_app; then
    SECOND_PID=$APP_PID SECOND_WIN=$WIN
    # A click on each one's OK: without a window manager the keyboard
    # stays with the newest window.
    APP_PID=$FIRST_PID WIN=$FIRST_WIN
    click_ok
    wait_exit && expect_rewritten --find '古い' --replace '新しい' --partial
    cp "$dir/DAZ_TEMP.TXT" "$dir/first.txt"
    APP_PID=$SECOND_PID WIN=$SECOND_WIN
    click_ok
    if other_window; then
      xdotool key Return
      wait_exit 1 && cmp -s "$dir/first.txt" "$dir/DAZ_TEMP.TXT" || fail "the second dialog changed the first one's result"
    else
      fail "no message box after the second OK"
      stop_app
    fi
  else
    APP_PID=$FIRST_PID
    stop_app
  fi
fi

# The program and its interchange file deep in a folder tree, the Windows
# path well past MAX_PATH. (Wine's winepath cuts such paths short: q418-cli
# gets the copy of the result in the case's own folder.)
new_case deep
deep=$dir
for i in $(seq 12); do deep=$deep/フォルダ-$(printf 'a%.0s' $(seq 20))$i; done
mkdir -p "$deep"
mv "$dir/q418.exe" "$dir/DAZ_TEMP.TXT" "$deep/"
write_lines "$deep/q418.dat" 100 100 '古い' '新しい' 1 0
case_dir=$dir
dir=$deep
if start_app; then
  xdotool key Return
  wait_exit && {
    expect_settings 100 100 '古い' '新しい' 1 0
    expect_only_files DAZ_TEMP.TXT q418.dat
    cp "$dir/DAZ_TEMP.TXT" "$case_dir/DAZ_TEMP.TXT"
  }
fi
dir=$case_dir
[ -f "$dir/DAZ_TEMP.TXT" ] && expect_rewritten --find '古い' --replace '新しい' --partial

# The texts used before: two runs leave 1F then 2F in the search box's
# history (X then Y in the replacement's); in the third, Down brings back
# the earlier texts in both boxes, Alt+Down shows Edit2's list (Y, X),
# where Up chooses Y and Enter closes the list, and the next Enter is OK,
# which replaces with what was chosen.
new_case history-down
write_lines "$dir/DAZ_TEMP.TXT" 'lc1' 'ch 0 0 10 0 "1F平面図' 'ch 0 9 10 9 "2F平面図'
cp "$dir/DAZ_TEMP.TXT" "$dir/original.txt"
write_lines "$dir/q418.dat" 100 100 '' '' 1 0
for run in '1F X' '2F Y'; do
  if start_app; then
    xdotool type --delay 20 "${run% *}"
    xdotool key Tab
    xdotool type --delay 20 "${run#* }"
    xdotool key Escape
    wait_exit && expect_unchanged
  fi
done
if start_app; then
  expect_control Edit1 2F "search box"
  xdotool key Down
  expect_control Edit1 1F "search box after Down"
  expect_message '置換される文字: 1 件'
  xdotool key Tab Down
  expect_control Edit2 X "replacement box after Down"
  xdotool key alt+Down
  sleep 0.5
  window_geometry
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 80))+$X+$Y" "$out/q418-history.png" ||
    fail "no screenshot of the drop-down"
  # Letting go of Alt must not open the window menu, which would take the
  # keys meant for the list.
  xdotool key Up
  expect_control Edit2 Y "replacement box after Up in the list"
  xdotool key Return
  still_open || fail "Enter in the open drop-down closed the window"
  expect_control Edit2 Y "replacement box after the drop-down"
  xdotool key Return
  wait_exit && {
    expect_rewritten --find 1F --replace Y --partial
    write_lines "$dir/expected.dat" 100 100 1F Y 1 0 0 0 311 431 2 1F 2F 2 Y X
    cmp -s "$dir/expected.dat" "$dir/q418.dat" || fail "settings file: $(od -c "$dir/q418.dat" | tail -5)"
  }
fi

# Logging off while the dialog is open, after editing: closed as Cancel
# before the session ends, the edits saved. Last, since it ends the
# session of the whole prefix.
new_case end-session
write_lines "$dir/q418.dat" 100 100 '古い' '' 0 0
if start_app; then
  xdotool key End
  xdotool type --delay 20 'X'
  timeout 60 wine wineboot --end-session </dev/null >/dev/null 2>&1 || fail "wineboot --end-session failed"
  wait_exit && { expect_unchanged; expect_settings 100 100 '古いX' '' 0 0; }
fi

if [ "$failures" -gt 0 ]; then
  echo "e2e: $failures failure(s); logs and cases in $out" >&2
  exit 1
fi
echo "e2e: all cases passed; screenshot $out/q418-dialog.png"
