#!/usr/bin/env bash
# Runs one Windows program that shows windows (a GUI test, or Orvex.exe for the
# demo) under Wine on a private virtual display, then ends the prefix's
# wineserver and the display. Usage: wine-gui-run.sh PROGRAM.exe [ARGS...]
# The GUI prefix is not the unit tests' prefix: window tests own their
# wineserver (named objects, window classes, the desktop), so the tests of one
# prefix run one at a time (a CTest RESOURCE_LOCK named for it) and may end it.
# ORVEX_GUI_PREFIX_NAME gives a test a second GUI prefix, so that it runs
# beside the tests of the first; ORVEX_GUI_DPI (say 144) sets the prefix's
# display scale for the run.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
if [ -n "${ORVEX_GUI_PREFIX_NAME:-}" ]; then
  export ORVEX_GUI_WINEPREFIX="${ORVEX_GUI_WINEPREFIX:-$WINEPREFIX-gui}-$ORVEX_GUI_PREFIX_NAME"
fi
orvex_wine_gui_prefix
[ -n "${ORVEX_GUI_DPI:-}" ] && orvex_wine_dpi "$ORVEX_GUI_DPI"
[ -n "${ORVEX_GUI_SHOTS:-}" ] && mkdir -p "$ORVEX_GUI_SHOTS"
orvex_xvfb || exit 1
trap 'wineserver -k >/dev/null 2>&1; orvex_xvfb_stop' EXIT
"$(orvex_wine_bin)" "$@"
