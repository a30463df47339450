#!/usr/bin/env bash
# Sourced by scripts that run Windows builds: a private, quiet, reusable Wine
# prefix and a virtual X display. Safe to source more than once.

export WINEPREFIX="${ORVEX_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/orvex/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

orvex_wine_bin() {
  if command -v wine64 >/dev/null 2>&1; then echo wine64
  elif [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64
  else echo wine
  fi
}

# Initialise the prefix once; later calls only make sure its server is idle.
orvex_wine_prefix() {
  local stamp="$WINEPREFIX/.orvex-ready"
  [ -f "$stamp" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Parallel test runs may all arrive here first: one initialises, the rest wait.
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      DISPLAY= wineboot --init >/dev/null 2>&1 || true
      wineserver -w
      # No crash dialog: a crashing test must fail, not wait for a click.
      "$(orvex_wine_bin)" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 || true
      wineserver -w
      touch "$stamp"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Wine draws title-bar buttons with its Marlett font and dialogs with its Tahoma,
# but reads its own fonts only from the prefix's C:\windows\Fonts, which
# Debian's Wine 8 leaves empty when it creates a prefix: without them the
# buttons show the letters that stand for the symbols ("0", "1", "r"). The
# fonts of the fonts-wine package are copied there.
orvex_wine_fonts() {
  local from=/usr/share/wine/fonts to="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$to/marlett.ttf" ] || [ ! -d "$from" ] && return 0
  mkdir -p "$to" && cp -n "$from"/* "$to"/ 2>/dev/null || true
}

# Switches to the prefix for programs that show windows: as above, plus a virtual desktop,
# so that windows get frames and title bars that screenshots show, and fonts
# as a Japanese system has them: the Japanese font linked behind the dialog
# and menu fonts (which lack its glyphs), and the memo's default face name
# standing for the Japanese monospace font.
orvex_wine_gui_prefix() {
  export WINEPREFIX="${ORVEX_GUI_WINEPREFIX:-$WINEPREFIX-gui}"
  orvex_wine_prefix
  orvex_wine_fonts
  local stamp="$WINEPREFIX/.orvex-gui-ready"
  [ -f "$stamp" ] && return 0
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      local settings="$WINEPREFIX/orvex-gui.reg" cjk='"NotoSansCJK-Regular.ttc,Noto Sans CJK JP"'
      {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1280x1024"\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        printf '"ＭＳ ゴシック"="Noto Sans Mono CJK JP"\r\n"MS Gothic"="Noto Sans Mono CJK JP"\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
        for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
          printf '"%s"=hex(7):%s\r\n' "$face" "$(printf '%s' "${cjk//\"/}" | iconv -t UTF-16LE | od -An -tx1 -v |
            tr -s ' \n' ',' | sed 's/^,//; s/,$//'),00,00,00,00"
        done
      } | iconv -f UTF-8 -t UTF-16 >"$settings"
      DISPLAY= "$(orvex_wine_bin)" regedit /S "$settings" >/dev/null 2>&1
      wineserver -w
      touch "$stamp"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# The prefix's display scale: Wine's LogPixels, read when its server starts.
# Written only when it differs from the scale the prefix was last given.
orvex_wine_dpi() {
  local dpi="$1" stamp="$WINEPREFIX/.orvex-dpi"
  [ "$(cat "$stamp" 2>/dev/null)" = "$dpi" ] && return 0
  "$(orvex_wine_bin)" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1
  wineserver -w
  echo "$dpi" >"$stamp"
}

# Start Xvfb on a display it chooses itself (parallel runs never collide)
# unless one is already set up for us.
orvex_xvfb() {
  if [ -n "${ORVEX_XVFB_PID:-}" ] && kill -0 "$ORVEX_XVFB_PID" 2>/dev/null; then
    return 0
  fi
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo" || return 1
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
  export ORVEX_XVFB_PID=$!
  local n=""
  read -r -t 20 n <"$fifo"
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

orvex_xvfb_stop() {
  if [ -n "${ORVEX_XVFB_PID:-}" ]; then
    kill "$ORVEX_XVFB_PID" 2>/dev/null || true
    wait "$ORVEX_XVFB_PID" 2>/dev/null || true
    unset ORVEX_XVFB_PID
  fi
}
