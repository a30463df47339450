#!/usr/bin/env bash
# Runs one Windows program that shows windows (a GUI test, or Orvex.exe for the
# demo) under Wine on a private virtual display, then ends the prefix's
# wineserver and the display. Usage: wine-gui-run.sh PROGRAM.exe [ARGS...]
# The GUI prefix is not the unit tests' prefix: window tests own their
# wineserver (named objects, window classes, the desktop) and are run one at a
# time (CTest RESOURCE_LOCK), so they may end it. ORVEX_GUI_DPI (say 144)
# runs it in a GUI prefix of that display scale instead.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
if [ -n "${ORVEX_GUI_DPI:-}" ] && [ "$ORVEX_GUI_DPI" != 96 ]; then
  export ORVEX_GUI_WINEPREFIX="${ORVEX_GUI_WINEPREFIX:-$WINEPREFIX-gui}-dpi$ORVEX_GUI_DPI"
fi
orvex_wine_gui_prefix
[ -n "${ORVEX_GUI_DPI:-}" ] && orvex_wine_dpi "$ORVEX_GUI_DPI"
[ -n "${ORVEX_GUI_SHOTS:-}" ] && mkdir -p "$ORVEX_GUI_SHOTS"
orvex_xvfb || exit 1
trap 'wineserver -k >/dev/null 2>&1; orvex_xvfb_stop' EXIT
"$(orvex_wine_bin)" "$@"
