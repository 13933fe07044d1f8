#!/bin/sh
# Runs a Windows program under Wine for CTest. The prefix must have been
# prepared before (scripts/wine-prefix.sh); creating it here would make
# parallel tests race and time out.
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run.sh: WINEPREFIX must name a prepared Wine prefix" >&2
  exit 125
fi
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree=d;mshtml=d}"
export WINEDEBUG WINEDLLOVERRIDES
# Without a display a crash prints a backtrace instead of opening a dialog.
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
