# Sourced by the end-to-end script: an Xvfb display of our own and a Wine
# prefix whose services run on it. Sets DISPLAY, XVFB_PID, WINEPREFIX;
# e2e_display_stop ends both.

e2e_display_start() {
  local dir=$1 fifo
  mkdir -p "$dir"
  fifo=$dir/displayfd
  rm -f "$fifo"
  mkfifo "$fifo"
  # -displayfd picks a free display number and writes it to the fifo.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" </dev/null >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local n=""
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "e2e: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=:$n
  export Q418_WINE_GUI=1
  # shellcheck source=/dev/null
  source "$E2E_ROOT/scripts/wine-prefix.sh"
}

e2e_display_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
