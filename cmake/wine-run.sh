#!/bin/sh
# Runs a Windows program under Wine for CTest. The prefix must have been
# prepared before (scripts/wine-prefix.sh); creating it here would make
# parallel tests race and time out.
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run.sh: WINEPREFIX must name a prepared Wine prefix" >&2
  exit 125
fi
# Wine's own errors about the address space stay on: they are the only trace
# of a start that failed before the program ran (normal runs print none).
: "${WINEDEBUG:=-all,err+virtual}"
: "${WINEDLLOVERRIDES:=mscoree=d;mshtml=d}"
export WINEDEBUG WINEDLLOVERRIDES
# Without a display a crash prints a backtrace instead of opening a dialog.
unset DISPLAY WAYLAND_DISPLAY
# Wine without its preloader (Debian's wine64) has its loader at the fixed
# address 0x7d000000, and Linux (6.9 on) starts the C library's heap anywhere
# up to 1 GiB above the program. About one start in 5,000 that heap covers
# 0x7ffe0000, where Wine must map the system's shared data page: Wine then
# exits with status 1 before the program runs ("err:virtual: ... failed to map
# the shared user data"). Without address randomisation the heap starts right
# after the loader, far below.
if setarch -R true 2>/dev/null; then
  exec setarch -R wine "$@"
fi
exec wine "$@"
