#!/usr/bin/env bash
# Runs one Windows program that shows windows (a GUI test, or Orvex.exe for the
# demo) under Wine on a private virtual display, then ends the prefix's
# wineserver and the display. Usage: wine-gui-run.sh PROGRAM.exe [ARGS...]
# The GUI prefix is not the unit tests' prefix: window tests own their
# wineserver (named objects, window classes, the desktop) and are run one at a
# time (CTest RESOURCE_LOCK), so they may end it.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
orvex_wine_gui_prefix
[ -n "${ORVEX_GUI_SHOTS:-}" ] && mkdir -p "$ORVEX_GUI_SHOTS"
orvex_xvfb || exit 1
trap 'wineserver -k >/dev/null 2>&1; orvex_xvfb_stop' EXIT
"$(orvex_wine_bin)" "$@"
