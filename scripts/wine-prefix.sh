#!/usr/bin/env bash
# Prepares a Wine prefix for the Windows tests and keeps a wineserver running
# with its services started once, their output on /dev/null (otherwise they
# inherit the first test's output pipe and CTest waits forever).
# Usage: source scripts/wine-prefix.sh   (exports WINEPREFIX; call wine_prefix_stop at the end)
# With Q418_WINE_GUI=1 the services start on $DISPLAY, so that programs of
# this wineserver can open windows there (the end-to-end tests).
set -u
: "${WINEPREFIX:=$(mktemp -d /tmp/q418-wine.XXXXXX)/prefix}"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES='mscoree=d;mshtml=d'
_q418_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Wine starts without address randomisation, as cmake/wine-run.sh explains.
_q418_fixed=()
if setarch -R true 2>/dev/null; then _q418_fixed=(setarch -R); fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  env -u DISPLAY "${_q418_fixed[@]}" wineboot -i </dev/null >/dev/null 2>&1
  env -u DISPLAY "${_q418_fixed[@]}" wine regedit /S "$(winepath -w "$_q418_root/scripts/wine-settings.reg")" </dev/null >/dev/null 2>&1
  wineserver -w
fi
# A wineserver that already runs for this prefix makes -p fail; that one is
# kept.
wineserver -p </dev/null >/dev/null 2>&1 || true
if [ "${Q418_WINE_GUI:-0}" = 1 ]; then
  "${_q418_fixed[@]}" wine wineboot </dev/null >/dev/null 2>&1
else
  env -u DISPLAY "${_q418_fixed[@]}" wine wineboot </dev/null >/dev/null 2>&1
fi
wine_prefix_stop() { wineserver -k >/dev/null 2>&1 || true; }
